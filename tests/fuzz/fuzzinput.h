#pragma once
// Shared helper of the fuzz targets. The readers under test take a path, so
// each input is written to a file in one scratch directory per process
// (created on first use, removed at exit).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace fuzzinput {

struct scratch {
    std::string dir;
    scratch()
    {
        char tmpl[] = "/tmp/refine-fuzz-XXXXXX";
        if (mkdtemp(tmpl)) dir = tmpl;
    }
    ~scratch()
    {
        if (!dir.empty()) {
            // Only the files the targets wrote live here; remove them one by one.
            for (const char* n : {"input", "rama500-1.data", "rama500-2.data",
                                  "rama500-3.data", "rama500-4.data"})
                unlink((dir + "/" + n).c_str());
            rmdir(dir.c_str());
        }
    }
};

inline const std::string& dir()
{
    static scratch s;
    return s.dir;
}

// Writes the bytes to dir()/name and returns the path ("" when it failed).
inline std::string write(const uint8_t* data, size_t size, const char* name = "input")
{
    std::string path = dir() + "/" + name;
    FILE* fp = std::fopen(path.c_str(), "wb");
    if (!fp) return "";
    if (size > 0 && std::fwrite(data, 1, size, fp) != size) {
        std::fclose(fp);
        return "";
    }
    std::fclose(fp);
    return path;
}

}  // namespace fuzzinput
