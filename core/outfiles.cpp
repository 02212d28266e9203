#include "core/outfiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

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
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd >= 0) {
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
        unlink(temp.c_str());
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
    if (ok && std::rename(temp_.c_str(), path_.c_str()) != 0) ok = false;
    if (!ok) unlink(temp_.c_str());
    temp_.clear();
    return ok;
}

void replacefile::discard()
{
    if (fp_) {
        fp_.reset();
        if (!temp_.empty()) unlink(temp_.c_str());
    }
    temp_.clear();
}

privatename::~privatename()
{
    if (!temp_.empty()) unlink(temp_.c_str());
}

bool privatename::claim(const std::string& finalpath)
{
    if (!temp_.empty()) unlink(temp_.c_str());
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
    const bool ok = std::rename(temp_.c_str(), final_.c_str()) == 0;
    if (!ok) unlink(temp_.c_str());
    temp_.clear();
    return ok;
}
