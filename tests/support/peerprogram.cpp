/*
 * Finds executables on PATH and runs them with fork and execv, collecting the child's standard
 * output through a pipe; the three-argument runprogram just builds an argument vector for the
 * vector form.
 */
#include "support/peerprogram.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

std::string findprogram(const char* name)
{
    const char* path = std::getenv("PATH");
    std::istringstream ss(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(ss, dir, ':')) {
        // An empty PATH entry means the current directory, so "/bin::/usr/bin" also searches ".".
        std::string f = (dir.empty() ? "." : dir) + "/" + name;
        if (access(f.c_str(), X_OK) == 0) return f;
    }
    return "";
}

std::string runprogram(const std::string& prog, const std::string& a1, const std::string& a2)
{
    return runprogram(std::vector<std::string>{prog, a1, a2});
}

std::string runprogram(const std::vector<std::string>& argv)
{
    if (argv.empty()) return "";
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    int fd[2];
    if (pipe(fd) != 0) return "";
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fd[1], 1);
        close(fd[0]);
        close(fd[1]);
        execv(args[0], args.data());
        _exit(127);
    }
    // The parent must close its write end, or read would never see end of file and the loop would
    // block.
    close(fd[1]);
    std::string out;
    char buf[4096];
    ssize_t k;
    while ((k = read(fd[0], buf, sizeof buf)) > 0) out.append(buf, (size_t)k);
    close(fd[0]);
    int st;
    // The exit status is reaped but not returned; callers see only the output.
    waitpid(pid, &st, 0);
    return out;
}
