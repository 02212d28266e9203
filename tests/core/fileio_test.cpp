/*
 * Exercises the text and binary file helpers: line reading that accepts both CRLF and LF endings,
 * a bounded read that drops the tail of an overlong line, an exact binary read that fails and
 * prints on a short file, fixed-column field extraction, and path joining. Each file-based test
 * writes its input with writetemp, reads it back through the fileptr from openfile, and removes
 * the file at the end.
 */
#include "core/fileio.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string writetemp(const std::string& content)
{
    // mkstemp replaces the six X characters with a unique suffix and creates the file, so the
    // returned name is new and the caller must remove it.
    char name[] = "/tmp/fileio_testXXXXXX";
    int fd = mkstemp(name);
    EXPECT_GE(fd, 0);
    FILE* fp = fdopen(fd, "wb");
    std::fwrite(content.data(), 1, content.size(), fp);
    std::fclose(fp);
    return name;
}

TEST(FileIo, ReadlineSplitsLinesAndStripsLineEnds)
{
    std::string path = writetemp("first\r\nsecond\nlast-without-newline");
    fileptr fp = openfile(path, "rb");
    ASSERT_TRUE(fp);
    std::string line;
    ASSERT_TRUE(readline(fp.get(), line));
    EXPECT_EQ(line, "first");
    ASSERT_TRUE(readline(fp.get(), line));
    EXPECT_EQ(line, "second");
    ASSERT_TRUE(readline(fp.get(), line));
    EXPECT_EQ(line, "last-without-newline");
    EXPECT_FALSE(readline(fp.get(), line));
    std::remove(path.c_str());
}

TEST(FileIo, BoundedReadlineSkipsTheRestOfALongLine)
{
    std::string path = writetemp("abcdefghij\nxy\n");
    fileptr fp = openfile(path, "rb");
    char buf[5];
    // A five-byte buffer holds four characters plus the terminator, so "abcdefghij" gives "abcd"
    // and the next call starts at "xy", which shows the rest of the long line was consumed.
    ASSERT_TRUE(readline(fp.get(), buf, sizeof buf));
    EXPECT_STREQ(buf, "abcd");
    ASSERT_TRUE(readline(fp.get(), buf, sizeof buf));
    EXPECT_STREQ(buf, "xy");
    EXPECT_FALSE(readline(fp.get(), buf, sizeof buf));
    std::remove(path.c_str());
}

TEST(FileIo, ShortBinaryFileReturnsFalse)
{
    // Three bytes is one short of an int32_t, so readexact has to fail and print a message naming
    // the short file.
    std::string path = writetemp(std::string("\x01\x00\x00", 3));
    fileptr fp = openfile(path, "rb");
    int32_t v = 0;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(readexact(fp.get(), &v, sizeof v, path.c_str()));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("short file"), std::string::npos);
    std::remove(path.c_str());
}

TEST(FileIo, FieldsPastTheEndOfALineAreBlank)
{
    const std::string line = "ATOM      1  N";
    EXPECT_EQ(field(line, 0, 4), "ATOM");
    // Columns 12 to 15 cover " N" and two positions past the end of the line, and those come back
    // as spaces.
    EXPECT_EQ(field(line, 12, 4), " N  ");
    EXPECT_EQ(field(line, 30, 8), "        ");
    EXPECT_EQ(fieldtrim(line, 30, 8), "");
    bool ok = true;
    // The -7 is the default returned, with ok set false, when the field has no number, as at
    // column 30.
    EXPECT_EQ(fieldint(line, 6, 5, -7, &ok), 1);
    EXPECT_TRUE(ok);
    EXPECT_EQ(fieldint(line, 30, 5, -7, &ok), -7);
    EXPECT_FALSE(ok);
    // Width 8 ends just before the 'x', so the field is "  12.500".
    EXPECT_DOUBLE_EQ(fielddouble("  12.500x", 0, 8), 12.5);
    EXPECT_DOUBLE_EQ(fielddouble("abc", 0, 3, 2.0, &ok), 2.0);
    EXPECT_FALSE(ok);
}

TEST(FileIo, JoinpathAddsOneSlash)
{
    EXPECT_EQ(joinpath("dir", "f"), "dir/f");
    EXPECT_EQ(joinpath("dir/", "f"), "dir/f");
    EXPECT_EQ(joinpath("", "f"), "f");
}

}  // namespace

namespace {

TEST(FileIo, PdbColumnsReadTheLeadingNumberAsFarAsItGoes)
{
    const std::string line = "ATOM     12  CA  ALA A  -7      11.104  -6.5x";
    EXPECT_EQ(colint(line, 7, 11), 12);
    EXPECT_EQ(colint(line, 23, 26), -7);
    EXPECT_DOUBLE_EQ(colreal(line, 31, 38), 11.104);
    // The field "-6.5x" yields -6.5: the number is read as far as it goes.
    EXPECT_DOUBLE_EQ(colreal(line, 39, 46), -6.5);   // stops at the letter
    EXPECT_EQ(colint(line, 80, 85), 0);              // past the end of the line
    EXPECT_DOUBLE_EQ(colreal(line, 80, 85), 0.0);
}

}  // namespace
