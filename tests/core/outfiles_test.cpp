/*
 * Exercises the output-file helpers: samefile, canreplace, replacefile (writes to a second file
 * beside the target and puts it in place only on commit), privatename (a per-run file in the
 * target's directory published onto a fixed name) and cleanuponsignals. The fixture gives every
 * test a fresh directory from mkdtemp; names lists its entries, and TearDown removes them one
 * level deep before removing the directory itself.
 */
#include "core/outfiles.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

class OutFiles : public testing::Test {
protected:
    void SetUp() override
    {
        char name[] = "/tmp/outfiles_testXXXXXX";
        // mkdtemp creates a uniquely named directory; an ASSERT failing in SetUp stops the test
        // before its body runs.
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
    }
    void TearDown() override
    {
        for (const std::string& n : names()) {
            std::string p = dir + "/" + n;
            struct stat st;
            // lstat does not follow links, so a symlink is unlinked rather than its target;
            // subdirectories are removed with rmdir and so must already be empty.
            if (lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                rmdir(p.c_str());
            else
                unlink(p.c_str());
        }
        rmdir(dir.c_str());
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        DIR* d = opendir(dir.c_str());
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            // readdir also reports "." and "..", which are not files of the test.
            if (n != "." && n != "..") out.push_back(n);
        }
        closedir(d);
        return out;
    }
    void write(const std::string& name, const std::string& text)
    {
        // The temporary stream is closed at the end of the statement, so the text is on disk
        // before any later read.
        std::ofstream(dir + "/" + name) << text;
    }
    std::string read(const std::string& name) const
    {
        std::ifstream in(dir + "/" + name);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::string dir;
};

TEST_F(OutFiles, SameFileComparesFilesNotNames)
{
    write("a.pdb", "x");
    write("b.pdb", "x");
    ASSERT_EQ(mkdir((dir + "/sub").c_str(), 0755), 0);
    // A hard link and a symbolic link to a.pdb must compare equal to it, which names alone cannot
    // show.
    ASSERT_EQ(link((dir + "/a.pdb").c_str(), (dir + "/hard.pdb").c_str()), 0);
    ASSERT_EQ(symlink((dir + "/a.pdb").c_str(), (dir + "/soft.pdb").c_str()), 0);
    const std::string a = dir + "/a.pdb";
    struct { std::string other; bool same; } cases[] = {
        {dir + "/./a.pdb", true},
        {dir + "/sub/../a.pdb", true},
        {dir + "//a.pdb", true},
        {dir + "/hard.pdb", true},
        {dir + "/soft.pdb", true},
        {dir + "/b.pdb", false},
        {dir + "/missing.pdb", false},
    };
    for (const auto& c : cases) EXPECT_EQ(samefile(a, c.other), c.same) << c.other;
    // Names of files that do not exist yet match by their canonical path.
    EXPECT_TRUE(samefile(dir + "/new.pdb", dir + "/sub/../new.pdb"));
    EXPECT_FALSE(samefile(dir + "/new.pdb", dir + "/new2.pdb"));
    // A name in a directory that does not exist never matches, not even itself.
    EXPECT_FALSE(samefile(dir + "/nodir/x.pdb", dir + "/nodir/x.pdb"));
}

TEST_F(OutFiles, CanReplaceNeedsAWritableDirectoryAndNoDirectoryInThePlace)
{
    write("old.pdb", "x");
    ASSERT_EQ(mkdir((dir + "/taken.pdb").c_str(), 0755), 0);
    struct { std::string path; bool ok; const char* why; } cases[] = {
        {dir + "/new.pdb", true, ""},
        {dir + "/old.pdb", true, ""},
        {dir + "/taken.pdb", false, "is a directory"},
        {dir + "/", false, "is a directory"},
        {dir + "/missing/new.pdb", false, "no such directory"},
        {dir + "/old.pdb/new.pdb", false, "not in a directory"},
        {"/dev/null", false, "is not a regular file"},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_EQ(canreplace(c.path, &why), c.ok) << c.path;
        // why must be empty on success and the exact reason on refusal.
        EXPECT_EQ(why, c.why) << c.path;
    }
}

TEST_F(OutFiles, FinalNameHoldsTheOldFileUntilCommit)
{
    write("model.pdb", "old\n");
    {
        replacefile out;
        FILE* fp = out.open(dir + "/model.pdb");
        ASSERT_NE(fp, nullptr);
        std::fputs("new, half written", fp);
        std::fflush(fp);
        // A reader (or a run stopped here) sees the old file.
        EXPECT_EQ(read("model.pdb"), "old\n");
        // Two entries: the old model.pdb and the file being written next to it.
        EXPECT_EQ(names().size(), 2u);
        // Dropped without commit: the temporary file goes, the old one stays.
    }
    EXPECT_EQ(read("model.pdb"), "old\n");
    EXPECT_EQ(names(), std::vector<std::string>{"model.pdb"});

    replacefile out;
    FILE* fp = out.open(dir + "/model.pdb");
    ASSERT_NE(fp, nullptr);
    std::fputs("new\n", fp);
    EXPECT_TRUE(out.commit());
    EXPECT_EQ(read("model.pdb"), "new\n");
    EXPECT_EQ(names(), std::vector<std::string>{"model.pdb"});

    // A new file gets the permissions any new file gets.
    mode_t mask = umask(022);
    umask(mask);
    struct stat st;
    ASSERT_EQ(stat((dir + "/model.pdb").c_str(), &st), 0);
    // With a umask of 022 this expects 0644.
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

TEST_F(OutFiles, PrivateNamesOfTwoRunsNeverMeetAndTakeTheFinalNameOnPublish)
{
    // Two runs writing the same fixed name: each writes and reads its own
    // private file, the fixed name keeps what was there until one publishes.
    write("ncaco.pdb", "earlier run\n");
    privatename a, b;
    ASSERT_TRUE(a.claim(dir + "/ncaco.pdb"));
    ASSERT_TRUE(b.claim(dir + "/ncaco.pdb"));
    // Both claims on the same fixed name succeed, each with its own path.
    ASSERT_NE(a.path(), b.path());
    for (const std::string& p : {a.path(), b.path()}) {
        // Each private path lies directly in dir: it starts with dir plus a slash and has no
        // further slash.
        EXPECT_EQ(p.compare(0, dir.size() + 1, dir + "/"), 0) << p;
        EXPECT_EQ(p.find('/', dir.size() + 1), std::string::npos) << p;
    }
    std::ofstream(a.path()) << "run a\n";
    std::ofstream(b.path()) << "run b\n";
    EXPECT_EQ(read("ncaco.pdb"), "earlier run\n");
    // Three entries: the fixed name and the two private files.
    EXPECT_EQ(names().size(), 3u);

    EXPECT_TRUE(b.publish());
    EXPECT_EQ(read("ncaco.pdb"), "run b\n");
    // After publishing, the object holds no path and so owns no file.
    EXPECT_TRUE(b.path().empty());
    {
        // A run that stops unpublished leaves nothing of its own behind.
        privatename c;
        ASSERT_TRUE(c.claim(dir + "/ncaco.pdb"));
        // Claiming alone creates the private file; publishing b consumed its file, so the count is
        // back to three.
        EXPECT_EQ(names().size(), 3u);
    }
    EXPECT_EQ(names().size(), 2u);
    EXPECT_TRUE(a.publish());
    EXPECT_EQ(read("ncaco.pdb"), "run a\n");
    EXPECT_EQ(names(), std::vector<std::string>{"ncaco.pdb"});

    // A private name needs a directory to be made in.
    privatename nowhere;
    EXPECT_FALSE(nowhere.claim(dir + "/missing/ncaco.pdb"));
    // Publishing without a successful claim fails.
    EXPECT_FALSE(nowhere.publish());
}

TEST_F(OutFiles, DevicesAreWrittenInPlaceAndMissingDirectoriesRefused)
{
    replacefile null;
    // A device is written in place: commit succeeds and /dev/null is still a character device
    // afterwards.
    FILE* fp = null.open("/dev/null");
    ASSERT_NE(fp, nullptr);
    std::fputs("nothing\n", fp);
    EXPECT_TRUE(null.commit());
    struct stat st;
    ASSERT_EQ(stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));

    replacefile nowhere;
    EXPECT_EQ(nowhere.open(dir + "/missing/model.pdb"), nullptr);
    // When open returned nullptr, commit also reports failure.
    EXPECT_FALSE(nowhere.commit());
}

TEST_F(OutFiles, StopSignalRemovesUnpublishedFilesAndEndsTheProcessByIt)
{
    // A child process stands for a run: it publishes one file, then is
    // stopped while a temporary file and a private name are still open.
    struct {
        int sig;
        bool ignored;  // the signal was ignored before the handlers were installed (nohup)
    } cases[] = {{SIGTERM, false}, {SIGINT, false}, {SIGHUP, false}, {SIGHUP, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sig);
        // Anything left in the stdout buffer would otherwise be printed twice, once by each
        // process after the fork.
        std::fflush(stdout);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Ignoring the signal before installing the handlers stands for a run under nohup; the
            // signal must then stay ignored.
            if (c.ignored) std::signal(c.sig, SIG_IGN);
            cleanuponsignals();
            replacefile done;
            FILE* fp = done.open(dir + "/mcstart.pdb");
            // Exit code 3 marks a failed setup and 4 a run that survived the signal; _exit runs no
            // destructors, so the pending files are left exactly as the signal found them.
            if (!fp) _exit(3);
            std::fputs("whole\n", fp);
            if (!done.commit()) _exit(3);
            replacefile writing;
            privatename claimed;
            fp = writing.open(dir + "/model.pdb");
            if (!fp || !claimed.claim(dir + "/ncaco.pdb")) _exit(3);
            std::fputs("half", fp);
            std::fflush(fp);
            // With the handlers in place the child should remove its unpublished files and then
            // end by this same signal.
            kill(getpid(), c.sig);
            _exit(4);  // an ignored signal: the run goes on
        }
        int wstatus = 0;
        ASSERT_EQ(waitpid(pid, &wstatus, 0), pid);
        std::vector<std::string> left = names();
        std::sort(left.begin(), left.end());
        if (c.ignored) {
            ASSERT_TRUE(WIFEXITED(wstatus));
            EXPECT_EQ(WEXITSTATUS(wstatus), 4);
            // Still running when it left: its pending files are all there.
            EXPECT_EQ(left.size(), 3u);
            for (const std::string& n : left)
                if (n != "mcstart.pdb") unlink((dir + "/" + n).c_str());
        } else {
            ASSERT_TRUE(WIFSIGNALED(wstatus)) << wstatus;
            // The child must be ended by the original signal, not exit normally, so the parent
            // sees how the run was stopped.
            EXPECT_EQ(WTERMSIG(wstatus), c.sig);
            EXPECT_EQ(left, std::vector<std::string>{"mcstart.pdb"});
        }
        // The committed file survives in every case.
        EXPECT_EQ(read("mcstart.pdb"), "whole\n");
    }
}

}  // namespace
