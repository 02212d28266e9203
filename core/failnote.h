#pragma once
// The reason a file was not read or written. Readers and writers print their
// one failure line on standard output as they always have; failnote() prints
// it the same way and also keeps it, so that a run which stops on the failure
// can repeat the reason on its one line on standard error. Inside a run
// (quietfailnotes) the line is only kept.

#include <string>

// printf-style: prints the line on standard output (unless a quietfailnotes
// lives) and keeps it (without its line end) as the last failure note.
void failnote(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// The last note kept since clearfailnote(); empty when there is none.
const std::string& lastfailnote();

void clearfailnote();

// The last note as " (<note>)" to end a message with; empty when there is none.
std::string failreason();

// While one lives, failnote() keeps its line without printing it. A run holds
// one: it repeats every failure that stops it on its own line on standard
// error (or goes on without a table it can do without), so standard output
// carries its progress only.
class quietfailnotes {
public:
    quietfailnotes();
    ~quietfailnotes();
    quietfailnotes(const quietfailnotes&) = delete;
    quietfailnotes& operator=(const quietfailnotes&) = delete;

private:
    bool was_;
};
