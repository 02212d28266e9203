#pragma once
// Files a run writes: checks made before a run starts (an output never
// replaces an input, an output can be written) and writing through a
// temporary file in the same directory that is renamed into place, so a reader
// never sees a half-written file under the final name.
//
// Every temporary or private file not yet renamed into place is listed in a
// fixed table that a signal handler can read: after cleanuponsignals(), a
// run stopped by SIGTERM, SIGINT or SIGHUP removes them before it ends.

#include <cstdio>
#include <string>

#include "core/fileio.h"

// True when both paths name one file: for two existing files the same device
// and inode (so "./a.pdb", "dir/../a.pdb", hard links and symbolic links all
// match "a.pdb"); otherwise the same canonical path (directory resolved, last
// name compared).
bool samefile(const std::string& a, const std::string& b);

// Whether path can be written by replacing it: its directory exists, is a
// directory and can be written into, and path itself is absent or a regular
// file. On failure `why` (when given) receives a short reason
// ("no such directory", "is a directory", ...).
bool canreplace(const std::string& path, std::string* why = nullptr);

// A file written under a temporary name in the directory of its final path
// (a device or pipe that exists under the path is written in place).
// open() creates the temporary file (permissions as a new file would get);
// commit() closes it and renames it over the final path; a replacefile that
// is destroyed without commit() removes its temporary file.
class replacefile {
public:
    replacefile() = default;
    ~replacefile();
    replacefile(const replacefile&) = delete;
    replacefile& operator=(const replacefile&) = delete;

    // Null when the temporary file cannot be created.
    FILE* open(const std::string& path);
    // Closes and renames; false when a write, the close or the rename failed
    // (the temporary file is removed then and the final path left as it was).
    bool commit();
    // Closes and removes the temporary file.
    void discard();

    FILE* get() const { return fp_.get(); }
    const std::string& tempname() const { return temp_; }

private:
    fileptr fp_;
    std::string path_, temp_;
};

// A name private to one run for a file that the run writes and reads back
// before the file takes its final name, so that two runs in one directory
// never read each other's file: claim() creates an empty file under a hidden
// name in the directory of the final path, unique to the process and never a
// file that exists; the run writes and reads path(); publish() renames it
// over the final path. A privatename destroyed unpublished removes its file.
class privatename {
public:
    privatename() = default;
    ~privatename();
    privatename(const privatename&) = delete;
    privatename& operator=(const privatename&) = delete;

    // False when no private file can be created there.
    bool claim(const std::string& finalpath);
    // The private name (empty before claim() and after publish()).
    const std::string& path() const { return temp_; }
    // Renames the private file over the final path; false when that fails
    // (the private file is removed then).
    bool publish();

private:
    std::string final_, temp_;
};

// Installs handlers for SIGTERM, SIGINT and SIGHUP (those not ignored when
// called, so a run under nohup keeps ignoring hangups) that remove every
// temporary or private file not yet renamed into place, then end the process
// by the same signal with its default action, so the exit status still tells
// the signal. Files already renamed into place are left whole. Programs call
// it once at the start; the library itself installs nothing.
void cleanuponsignals();
