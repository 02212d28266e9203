/*
 * Reads integer and real arguments with strtol and strtod, accepting a text only when one number
 * spans it up to trailing blanks, which blankrest checks for both.
 */
#include "pipelines/cmdargs.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

// Whether the text from end on is blanks only.
bool blankrest(const char* end)
{
    while (*end && std::isspace(static_cast<unsigned char>(*end))) end++;
    return *end == '\0';
}

}  // namespace

bool argint(const char* text, int* value)
{
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || !blankrest(end)) return false;
    *value = v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
    return true;
}

bool argreal(const char* text, double* value)
{
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    // strtod accepts "inf" and "nan", so isfinite rejects them here.
    if (end == text || !blankrest(end) || !std::isfinite(v)) return false;
    *value = v;
    return true;
}
