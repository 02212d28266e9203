// Tests of the residue and atom lookups of BasicFunc.

#include "core/BasicFunc.h"
#include "core/CommonPara.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks aminoid on single characters, which is case-sensitive: 'A' is 0 but 'a' and 'g' fall back
// to 23, the same value as 'X', punctuation, digits, a blank and the NUL character.
TEST(BasicFuncResidues, AminoidOfLetter)
{
    BasicFunc bf;
    struct Case {
        char c;
        int want;
    };
    const Case cases[] = {
        {'A', 0}, {'C', 1}, {'G', 5}, {'P', 12}, {'Y', 19}, {'J', 20}, {'X', 23}, {'O', 24},
        {'U', 25}, {'?', 23}, {' ', 23}, {'g', 23}, {'a', 23}, {'\0', 23}, {'1', 23},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bf.aminoid(c.c), c.want) << "letter '" << c.c << "'";
    // aad1 and the letter lookup must be inverses over all 26 slots: the character stored at
    // position i looks back up to i.
    for (int i = 0; i < 26; i++)
        EXPECT_EQ(bf.aminoid(aad1[i]), i);
}

// The three-letter lookup gives amino acids non-negative indices, space-padded nucleotide names -1
// to -8, and 23 for anything unrecognised, including lower case, water and the empty string.
TEST(BasicFuncResidues, AminoidOfName)
{
    BasicFunc bf;
    struct Case {
        const char* name;
        int want;
    };
    const Case cases[] = {
        {"ALA", 0},   {"GLY", 5},   {"TYR", 19},  {"XLE", 20},  {"UNK", 23},  {"XAA", 23},
        {"SEC", 25},  {"   ", 23},  {" DA", -1},  {" DG", -2},  {" DC", -3},  {" DT", -4},
        {"  A", -5},  {"  G", -6},  {"  C", -7},  {"  U", -8},  {"HOH", 23},  {"ala", 23},
        {"ALAX", 0},  // only the first three characters count
        {"DA", 23},   // an unpadded nucleotide name is not recognised
        {"", 23},
    };
    // A case that fails reports the name that was looked up.
    for (const Case& c : cases)
        EXPECT_EQ(bf.aminoid(c.name), c.want) << "name \"" << c.name << "\"";
}

// atomid needs an exact, case- and space-sensitive match, so " CA", "CA " and "ca" all get 83, the
// value for any unlisted name.
TEST(BasicFuncResidues, AtomidExactNames)
{
    BasicFunc bf;
    struct Case {
        const char* name;
        int want;
    };
    const Case cases[] = {
        {"C", 0},   {"CA", 1},  {"N", 17},   {"O", 26},  {"SG", 34}, {"SD", 35}, {"H", 36},
        {"HZ3", 78}, {"H1", 79}, {"OXT", 82}, {"CA ", 83}, {" CA", 83}, {"ca", 83}, {"", 83},
        {"HXT", 83},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bf.atomid(c.name), c.want) << "name \"" << c.name << "\"";
    // Each of the 83 entries of sTab4 looks back up to its own index, so 83 is one past the last
    // valid atom index.
    for (int i = 0; i < 83; i++)
        EXPECT_EQ(bf.atomid(sTab4[i]), i) << sTab4[i];
}

// findaatype maps a type number to the residue that owns it: types 1 to 5 go to residue 0, 6 to
// residue 1, and 149 to 158 to residue 19. Numbers outside 1 to 158 print "wrong index t" and
// return 0.
TEST(BasicFuncResidues, FindaatypeOwnerAndRange)
{
    BasicFunc bf;
    struct Case {
        int t;
        int want;
        bool message;
    };
    const Case cases[] = {
        {1, 0, false},   {5, 0, false},   {6, 1, false},   {39, 5, false}, {40, 6, false},
        {148, 18, false}, {149, 19, false}, {158, 19, false},
        {0, 0, true},    {159, 0, true},  {-3, 0, true},
    };
    for (const Case& c : cases) {
        ::testing::internal::CaptureStdout();
        int got = bf.findaatype(c.t);
        std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(got, c.want) << "aatype " << c.t;
        if (c.message) {
            EXPECT_EQ(out, "wrong index " + std::to_string(c.t) + "\n");
        } else {
            EXPECT_TRUE(out.empty()) << out;
        }
    }
}

// getrotindex turns up to four 1-based chi bins into a rotamer number for a residue. Bins beyond
// the residue's chi count are ignored, which is why the 9s passed for CYS do not matter.
TEST(BasicFuncResidues, RotamerNumbersFromBins)
{
    BasicFunc bf;
    EXPECT_EQ(bf.getrotindex(8, 3, 3, 3, 3), 80);   // LYS, last rotamer
    EXPECT_EQ(bf.getrotindex(13, 2, 1, 4, 0), 15);  // GLN: 12*1 + 0 + 3
    EXPECT_EQ(bf.getrotindex(14, 1, 1, 1, 2), 1);   // ARG: four digits of five chi
    EXPECT_EQ(bf.getrotindex(1, 3, 9, 9, 9), 2);    // CYS: one chi
    EXPECT_EQ(bf.getrotindex(0, 3, 3, 3, 3), 0);    // ALA: no chi
    EXPECT_EQ(bf.getrotindex(5, 3, 3, 3, 3), 0);    // GLY: no chi
    // aaaa2ind takes the same bins as an array and must give the same number as the GLN call
    // above.
    const unsigned char b[4] = {2, 1, 4, 0};
    EXPECT_EQ(bf.aaaa2ind(b, 13), 15);

    unsigned char out[4] = {0, 0, 0, 0};
    // ind2aaaa is the inverse: rotamer 80 of residue 8 decodes to bins 3, 3, 3, 3.
    bf.ind2aaaa(out, 8, 80);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 4), std::string("\3\3\3\3", 4));
    // For a residue without chi the output is not touched; four sentinel 7s that still sum to 28
    // show that no byte was written.
    unsigned char keep[4] = {7, 7, 7, 7};
    bf.ind2aaaa(keep, 5, 3);  // GLY: nothing written
    EXPECT_EQ(keep[0] + keep[1] + keep[2] + keep[3], 28);
}

// For every residue with at least one chi, every rotamer number from 0 to numaa[aa]-1 is decoded
// and encoded back through both encoders. Used digits are at least 1, and the unused ones
// overwrite the 9 sentinels with 0.
TEST(BasicFuncResidues, RotamerNumbersRoundTrip)
{
    BasicFunc bf;
    for (int aa = 0; aa < 20; aa++) {
        // The first entry of numdof is taken as the chi count; residues with none are skipped
        // because ind2aaaa writes nothing for them.
        int k = numdof[aa][0];
        if (k < 1)
            continue;
        // At most four digits are stored, even for ARG with five chi.
        int digits = k < 4 ? k : 4;
        for (int r = 0; r < numaa[aa]; r++) {
            unsigned char b[4] = {9, 9, 9, 9};
            bf.ind2aaaa(b, aa, r);
            for (int d = 0; d < 4; d++) {
                if (d < digits) {
                    EXPECT_GE(b[d], 1) << aad3[aa] << " r " << r << " digit " << d;
                } else {
                    EXPECT_EQ(b[d], 0) << aad3[aa] << " r " << r << " digit " << d;
                }
            }
            ASSERT_EQ(bf.aaaa2ind(b, aa), r) << aad3[aa];
            ASSERT_EQ(bf.getrotindex(aa, b[0], b[1], b[2], b[3]), r) << aad3[aa];
        }
    }
}

}  // namespace
