#include "core/stdstreams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// errno of the first flush of standard output that failed, 0 when none has.
int& flushfailure()
{
    static int reason = 0;
    return reason;
}

}  // namespace

void openstdstreams()
{
    const int modes[3] = {O_RDONLY, O_RDONLY, O_WRONLY};
    // open() takes the lowest free number: fd itself, the ones below it
    // being open by then.
    for (int fd = 0; fd < 3; fd++)
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) open("/dev/null", modes[fd]);
}

void flushprogress()
{
    errno = 0;
    if (std::fflush(stdout) != 0 && flushfailure() == 0) flushfailure() = errno;
}

bool closestdout()
{
    errno = 0;
    bool ok = std::fflush(stdout) == 0 && !std::ferror(stdout);
    int reason = flushfailure() != 0 ? flushfailure() : errno;
    if (std::fclose(stdout) != 0 && ok) {
        ok = false;
        reason = errno;
    }
    if (ok) return true;
    if (reason != 0)
        std::fprintf(stderr, "cannot write standard output (%s); the run's output is lost\n",
                     std::strerror(reason));
    else
        std::fprintf(stderr, "cannot write standard output; the run's output is lost\n");
    return false;
}
