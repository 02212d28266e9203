/*
 * Runs an outside program through posix_spawnp with an argument vector, so no shell re-reads the
 * arguments, and waits for it to end. Its standard output can be sent to a file. safename is a
 * separate check that callers apply to names before those names become arguments; the two
 * functions share no state.
 */
#include "seqdata/spawnprogram.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

extern char** environ;

int spawnprogram(const std::vector<std::string>& argv, const std::string& outpath)
{
    if (argv.empty() || argv[0].empty()) {
        std::printf("no program to run\n");
        return -1;
    }
    std::vector<char*> args;
    // The pointers borrow argv's strings, which outlive the spawn call; the trailing null ends the
    // list as exec requires.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    std::fflush(stdout);  // our pending lines come before the program's
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!outpath.empty())
        posix_spawn_file_actions_addopen(&actions, 1, outpath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    // posix_spawnp reports failure through its return value, not errno, hence strerror(err).
    int err = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0) {
        std::printf("cannot run %s: %s\n", argv[0].c_str(), std::strerror(err));
        return -1;
    }
    int status = 0;
    // A signal that interrupts waitpid (EINTR) is not a failure, so the wait is simply retried.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            std::printf("cannot wait for %s: %s\n", argv[0].c_str(), std::strerror(errno));
            return -1;
        }
    }
    if (WIFEXITED(status)) {
        int code = WEXITSTATUS(status);
        if (code != 0) std::printf("%s exited with status %d\n", argv[0].c_str(), code);
        return code;
    }
    // Without WUNTRACED, waitpid reports only ended children, so this branch is a signal death;
    // SIGKILL, for example, prints signal 9 and returns -1.
    std::printf("%s ended by signal %d\n", argv[0].c_str(), WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    return -1;
}

bool safename(const std::string& s, const char* what, bool allowempty, bool nodotdot)
{
    bool ok = !s.empty() || allowempty;
    if (!s.empty() && s[0] == '-') ok = false;
    for (char c : s) {
        bool good = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                    c == '_' || c == '/' || c == '+' || c == '-';
        if (!good) ok = false;
    }
    // Any ".." substring counts, so "a..b" is refused as well as "../x".
    if (nodotdot && s.find("..") != std::string::npos) ok = false;
    if (!ok) std::printf("refused name %s %s\n", what, s.c_str());
    return ok;
}
