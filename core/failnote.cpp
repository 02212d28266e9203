/*
 * Holds one process-wide failure note and quiet flag in function-local statics created on first
 * use: failnote formats its line, prints it unless a quietfailnotes lives, and stores it without
 * trailing line ends for lastfailnote and failreason; each quietfailnotes saves the flag it found
 * and restores it, so nested holders unwind in order.
 */
#include "core/failnote.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {

// Process-wide: the readers that fail are called from every subsystem.
std::string& note()
{
    static std::string n;
    return n;
}

bool& quiet()
{
    static bool q = false;
    return q;
}

}  // namespace

void failnote(const char* fmt, ...)
{
    va_list ap, copy;
    va_start(ap, fmt);
    va_copy(copy, ap);
    const int len = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::vector<char> buf(len > 0 ? static_cast<size_t>(len) + 1 : 1, '\0');
    if (len > 0) std::vsnprintf(buf.data(), buf.size(), fmt, ap);
    va_end(ap);
    if (!quiet()) std::fputs(buf.data(), stdout);
    std::string& n = note();
    n = buf.data();
    while (!n.empty() && (n.back() == '\n' || n.back() == '\r')) n.pop_back();
}

const std::string& lastfailnote() { return note(); }

void clearfailnote() { note().clear(); }

std::string failreason()
{
    return note().empty() ? std::string() : " (" + note() + ")";
}

quietfailnotes::quietfailnotes() : was_(quiet()) { quiet() = true; }

quietfailnotes::~quietfailnotes() { quiet() = was_; }
