#include "core/outfiles.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Files created but not yet renamed into place, as a signal handler may read
// them: a fixed table of full names (a name too long for a slot is longer
// than any path the system opens). A run holds at most a few at once.
constexpr int kPendingSlots = 16;
constexpr size_t kPendingName = 4096;

struct pendingslot {
    volatile sig_atomic_t used;
    char name[kPendingName];
};
pendingslot pending[kPendingSlots];

const int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Holds the stop signals back for its lifetime, so that a file and its entry
// in the table are made, renamed or removed together: a handler never sees
// one without the other.
class stopsignalsheld {
public:
    stopsignalsheld()
    {
        sigset_t set;
        sigemptyset(&set);
        for (int sig : kStopSignals) sigaddset(&set, sig);
        pthread_sigmask(SIG_BLOCK, &set, &old_);
    }
    ~stopsignalsheld() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
    stopsignalsheld(const stopsignalsheld&) = delete;
    stopsignalsheld& operator=(const stopsignalsheld&) = delete;

private:
    sigset_t old_;
};

// Table entries; called with the stop signals held.
void addpending(const std::string& name)
{
    if (name.size() >= kPendingName) return;
    for (pendingslot& slot : pending)
        if (!slot.used) {
            std::memcpy(slot.name, name.c_str(), name.size() + 1);
            std::atomic_signal_fence(std::memory_order_seq_cst);
            slot.used = 1;
            return;
        }
}

void droppending(const std::string& name)
{
    for (pendingslot& slot : pending)
        if (slot.used && name == slot.name) {
            slot.used = 0;
            return;
        }
}

// Removes a pending file and its entry.
void removepending(const std::string& name)
{
    stopsignalsheld held;
    unlink(name.c_str());
    droppending(name);
}

// Renames a pending file into place and drops its entry; false when the
// rename fails (the pending file is removed then).
bool publishpending(const std::string& name, const std::string& finalpath)
{
    stopsignalsheld held;
    const bool ok = std::rename(name.c_str(), finalpath.c_str()) == 0;
    if (!ok) unlink(name.c_str());
    droppending(name);
    return ok;
}

// Only async-signal-safe calls: unlink, sigaction, raise. The signal itself
// stays blocked while the handler runs, so the raised copy is delivered, with
// the default action, as the handler returns.
extern "C" void onstopsignal(int sig)
{
    const int saved = errno;
    for (pendingslot& slot : pending)
        if (slot.used) unlink(slot.name);
    struct sigaction dfl;
    std::memset(&dfl, 0, sizeof dfl);
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    raise(sig);
    errno = saved;
}

// Directory part of a path ("." for a bare name, "/" for a file in the root).
std::string dirpart(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Creates an empty file under a hidden name in the directory of path that no
// other file has: "." + its name + tag + process id + "." + serial. O_EXCL
// never reuses a file that exists, and mode 0666 lets the umask give the
// usual permissions. Returns the open descriptor (-1 when no name could be
// made) and the name in *made.
int createunique(const std::string& path, const char* tag, std::string* made)
{
    const std::string dir = dirpart(path);
    const size_t slash = path.find_last_of('/');
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    static unsigned serial = 0;
    for (int attempt = 0; attempt < 100; attempt++) {
        std::string name = dir + "/." + base + tag + std::to_string(getpid()) + "." +
                           std::to_string(serial++);
        stopsignalsheld held;
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd >= 0) {
            addpending(name);
            *made = name;
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

}  // namespace

// The path with its directory resolved (symbolic links, "." and "..") and
// its last name kept; empty when the directory does not exist.
std::string canonicalpath(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    char* dir = realpath(dirpart(path).c_str(), nullptr);
    if (!dir) return std::string();
    std::string out = dir;
    std::free(dir);
    if (base.empty() || base == "." || base == "..") return std::string();
    return out == "/" ? out + base : out + "/" + base;
}

bool samefile(const std::string& a, const std::string& b)
{
    struct stat sa, sb;
    bool hasa = stat(a.c_str(), &sa) == 0, hasb = stat(b.c_str(), &sb) == 0;
    if (hasa && hasb) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    // A file that does not exist (yet) is the same as another when both
    // names lead to one place.
    std::string ca = canonicalpath(a), cb = canonicalpath(b);
    return !ca.empty() && ca == cb;
}

bool canreplace(const std::string& path, std::string* why)
{
    auto fail = [why](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    if (path.empty() || path.back() == '/') return fail("is a directory");
    struct stat st;
    if (stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return fail("is a directory");
        if (!S_ISREG(st.st_mode)) return fail("is not a regular file");
    }
    const std::string dir = dirpart(path);
    if (stat(dir.c_str(), &st) != 0) return fail("no such directory");
    if (!S_ISDIR(st.st_mode)) return fail("not in a directory");
    if (access(dir.c_str(), W_OK | X_OK) != 0) return fail("directory not writable");
    return true;
}

replacefile::~replacefile() { discard(); }

FILE* replacefile::open(const std::string& path)
{
    discard();
    path_ = path;
    // A device or pipe (/dev/null, a FIFO) is written in place: renaming a
    // file over it would replace the device itself.
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        fp_ = openfile(path, "w");
        return fp_.get();
    }
    std::string temp;
    int fd = createunique(path, ".tmp", &temp);
    if (fd < 0) return nullptr;
    FILE* fp = fdopen(fd, "w");
    if (!fp) {
        ::close(fd);
        removepending(temp);
        return nullptr;
    }
    fp_.reset(fp);
    temp_ = temp;
    return fp;
}

bool replacefile::commit()
{
    if (!fp_) return false;
    bool ok = std::ferror(fp_.get()) == 0;
    if (std::fclose(fp_.release()) != 0) ok = false;
    if (temp_.empty()) return ok;  // written in place
    if (ok)
        ok = publishpending(temp_, path_);
    else
        removepending(temp_);
    temp_.clear();
    return ok;
}

void replacefile::discard()
{
    if (fp_) {
        fp_.reset();
        if (!temp_.empty()) removepending(temp_);
    }
    temp_.clear();
}

privatename::~privatename()
{
    if (!temp_.empty()) removepending(temp_);
}

bool privatename::claim(const std::string& finalpath)
{
    if (!temp_.empty()) removepending(temp_);
    temp_.clear();
    final_ = finalpath;
    std::string made;
    int fd = createunique(finalpath, ".run", &made);
    if (fd < 0) return false;
    ::close(fd);
    temp_ = made;
    return true;
}

bool privatename::publish()
{
    if (temp_.empty()) return false;
    const bool ok = publishpending(temp_, final_);
    temp_.clear();
    return ok;
}

void cleanuponsignals()
{
    struct sigaction act;
    std::memset(&act, 0, sizeof act);
    act.sa_handler = onstopsignal;
    // A second stop signal waits until the first has removed the files.
    sigemptyset(&act.sa_mask);
    for (int sig : kStopSignals) sigaddset(&act.sa_mask, sig);
    for (int sig : kStopSignals) {
        struct sigaction old;
        if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        sigaction(sig, &act, nullptr);
    }
}
