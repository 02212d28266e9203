/*
 * Counts warnings per format-string pointer in a process-wide vector. limitedwarning prints only
 * the first kWarningsShown of each kind, and reportwarnings prints one summary line per kind over
 * the limit before clearing the counts.
 */
#include "core/warnlimit.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct warningcount {
    const char* fmt;  // the format string identifies the kind
    long count;
};

// Process-wide: the builders that warn are called from everywhere.
std::vector<warningcount>& counts()
{
    static std::vector<warningcount> c;
    return c;
}

}  // namespace

void limitedwarning(const char* fmt, ...)
{
    std::vector<warningcount>& c = counts();
    warningcount* w = nullptr;
    for (warningcount& e : c)
        if (e.fmt == fmt) {
            w = &e;
            break;
        }
    if (!w) {
        c.push_back(warningcount{fmt, 0});
        w = &c.back();
    }
    // With kWarningsShown at 10, the eleventh call of a kind returns here; reportwarnings later
    // prints its count minus 10.
    if (++w->count > kWarningsShown) return;
    va_list ap;
    va_start(ap, fmt);
    std::vprintf(fmt, ap);
    va_end(ap);
}

void reportwarnings()
{
    for (const warningcount& e : counts()) {
        if (e.count <= kWarningsShown) continue;
        std::string kind = e.fmt;
        while (!kind.empty() && kind.back() == '\n') kind.pop_back();
        std::printf("warning repeated %ld more times: %s\n", e.count - kWarningsShown,
                    kind.c_str());
    }
    counts().clear();
}

void resetwarnings() { counts().clear(); }
