#pragma once
// Repeated warnings: a warning of one kind (one format string) is printed on
// standard output at most 10 times in a run; later ones are only counted, and
// reportwarnings() prints one line per kind that went over the limit. A run
// calls resetwarnings() when it starts and reportwarnings() when it ends.
//
// Only the printing is limited: callers compute exactly what they would
// compute without the limiter.

constexpr int kWarningsShown = 10;

// printf-style; prints unless this format has already been printed
// kWarningsShown times since the last reset.
void limitedwarning(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Prints "warning repeated N more times: <format>" for every format that went
// over the limit, then starts counting afresh.
void reportwarnings();

// Forgets every count without printing.
void resetwarnings();

// The warning counts of one run: reset when it starts, summed up when it
// returns, whichever way it ends.
class warningrun {
public:
    warningrun() { resetwarnings(); }
    ~warningrun() { reportwarnings(); }
    warningrun(const warningrun&) = delete;
    warningrun& operator=(const warningrun&) = delete;
};
