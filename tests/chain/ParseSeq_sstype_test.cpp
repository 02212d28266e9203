// Secondary structure of a model: smoothing, coil weights, segments and the
// neutral predicted structure.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "chain/ParseSeq.h"

namespace {

// Builds zeroed records with one letter per residue, written to sshb when hb is true and to stype
// otherwise; every other field is 0.
std::vector<point3f> withletters(const std::string& s, bool hb = false)
{
    std::vector<point3f> p(s.size());
    for (size_t i = 0; i < s.size(); i++) {
        std::memset(&p[i], 0, sizeof p[i]);
        (hb ? p[i].sshb : p[i].stype) = s[i];
    }
    return p;
}

// Reads stype back as a string, the field that calcstype and calcdispos rewrite in place.
std::string letters(const std::vector<point3f>& p)
{
    std::string s;
    for (const auto& r : p) s += r.stype;
    return s;
}

}  // namespace

TEST(ParseSeqSsType, CalcstypeCases)
{
    // calcstype cases: a lone C between helices becomes H ("HCH" gives "HHH"), a lone H becomes C,
    // and letters other than H and E ("xGT") become C. The vector w lists the coilwt values
    // expected after the call.
    struct tcase {
        const char* in;
        const char* out;
        std::vector<double> w;
    } cases[] = {
        {"CHCHH", "CHHHH", {2, 0, 0, 0, 0}},
        {"HCC", "CCC", {2, 2, 2}},
        {"HHE", "HHE", {0, 0, 0}},
        {"EEEE", "EEEE", {0, 0, 0, 0}},
        {"HCH", "HHH", {0, 0, 0}},
        {"HHCHC", "HHHHC", {0, 0, 0, 2, 2}},
        {"xGT", "CCC", {2, 2, 2}},
        {"H", "C", {2}},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.in);
        ParseSeq ps;
        std::vector<point3f> p = withletters(c.in);
        ps.calcstype(p.data(), (int)p.size());
        EXPECT_EQ(letters(p), c.out);
        for (size_t i = 0; i < c.w.size(); i++) EXPECT_EQ(ps.coilwt[i], c.w[i]) << i;
    }
}

TEST(ParseSeqSsType, CalcstypeLeavesNoLoneHelixAndIsIdempotent)
{
    unsigned seed = 12345;
    // H appears three times in the seven-letter alphabet, so helix runs and lone helices are both
    // common in the random strings.
    const char alphabet[] = "HHHECCT";
    ParseSeq ps;
    for (int trial = 0; trial < 300; trial++) {
        int n = 1 + trial % 40;
        std::string s;
        for (int i = 0; i < n; i++) {
            // Fixed linear congruential generator, so every run tests the same 300 strings of
            // lengths 1 to 40.
            seed = seed * 1103515245u + 12345u;
            s += alphabet[(seed >> 16) % 7];
        }
        std::vector<point3f> p = withletters(s);
        ps.calcstype(p.data(), n);  // the weight array grows with n
        std::string once = letters(p);
        for (int i = 0; i < n; i++) {
            bool lone = once[i] == 'H' && (i == 0 || once[i - 1] != 'H') && (i == n - 1 || once[i + 1] != 'H');
            EXPECT_FALSE(lone) << s << " -> " << once;
        }
        // A second pass over the smoothed letters must leave them unchanged.
        ps.calcstype(p.data(), n);
        EXPECT_EQ(letters(p), once) << s;
    }
}

TEST(ParseSeqSsType, Calcdispos)
{
    ParseSeq ps;
    std::vector<point3f> p = withletters("HCHHE");
    double w[5];
    // calcdispos rewrites stype in place and fills the caller's weight array w; here a lone C and
    // the trailing E both end as H.
    ps.calcdispos(p.data(), w, 5);
    EXPECT_EQ(letters(p), "HHHHH");
    EXPECT_EQ(w[0], 0.0);
    std::vector<point3f> q = withletters("EECCHHHCE");
    double v[9];
    ps.calcdispos(q.data(), v, 9);
    EXPECT_EQ(letters(q), "EECCHHHEE");  // the lone C takes the next letter
    // Two single-residue runs in a row: each takes the letter that followed it.
    std::vector<point3f> t = withletters("CCHECC");
    double u[6];
    ps.calcdispos(t.data(), u, 6);
    EXPECT_EQ(letters(t), "CCECCC");
}

TEST(ParseSeqSsType, Segments)
{
    ParseSeq ps;
    std::vector<point3f> p = withletters("CCHHHE", true);
    // genesse splits the sshb letters into runs with inclusive start and end and returns 1:
    // "CCHHHE" gives C 0..1, H 2..4 and E 5.
    EXPECT_EQ(ps.genesse(p.data(), 6), 1);
    ASSERT_EQ(ps.numsse, 3);
    EXPECT_EQ(ps.sselist[0].start, 0);
    EXPECT_EQ(ps.sselist[0].end, 1);
    EXPECT_EQ(ps.sselist[0].ss, 'C');
    EXPECT_EQ(ps.sselist[1].start, 2);
    EXPECT_EQ(ps.sselist[1].end, 4);
    EXPECT_EQ(ps.sselist[2].start, 5);
    EXPECT_EQ(ps.sselist[2].ss, 'E');
    // A length of 0 still returns 1 and leaves zero segments.
    EXPECT_EQ(ps.genesse(p.data(), 0), 1);
    EXPECT_EQ(ps.numsse, 0);

    // Merge into a prediction: none loaded, then 230 coil residues.
    EXPECT_EQ(ps.mergesse(p.data(), 6), 0);
    std::string seq(230, 'A');
    ps.emptyss2(seq.c_str(), 230);
    std::vector<point3f> c = withletters(std::string(230, 'C'), true);
    EXPECT_EQ(ps.mergesse(c.data(), 230), 1);
    ASSERT_EQ(ps.numsse, 4);
    // The 230 coil residues are cut every 50, and the last 80 are kept as one segment: it ends at
    // 229.
    int ends[] = {49, 99, 149, 229};
    for (int k = 0; k < 4; k++) EXPECT_EQ(ps.sselist[k].end, ends[k]);

    // Non-coil hydrogen-bond letters go into the prediction.
    c[10].sshb = c[11].sshb = 'H';
    ps.mergesse(c.data(), 230);
    EXPECT_EQ(ps.sspred[10].ss, 'H');
    // C 0..9, H 10..11, then the 218 coil residues cut at 12, 62, 112 and one of 68.
    ASSERT_EQ(ps.numsse, 6);
    EXPECT_EQ(ps.sselist[5].start, 162);
    EXPECT_EQ(ps.sselist[1].start, 10);
    EXPECT_EQ(ps.sselist[1].end, 11);
    // A chain longer than the prediction changes only predicted residues.
    std::vector<point3f> longer = withletters(std::string(300, 'E'), true);
    ps.mergesse(longer.data(), 300);
    // numsspred stays 230 after merging a 300-residue chain.
    EXPECT_EQ(ps.numsspred, 230);
}

TEST(ParseSeqSsType, EmptyPredictionAndPairs)
{
    ParseSeq ps;
    // emptyss2 copies the letters into sspred[].aa, sets every ss to 'C' and every pc to 1. For n
    // = 3 it sets coilwt to 2, 2, 0 and copies it into coilwtini.
    ps.emptyss2("ACD", 3);
    ASSERT_EQ(ps.numsspred, 3);
    EXPECT_EQ(ps.sspred[1].aa, 'C');
    EXPECT_EQ(ps.sspred[2].ss, 'C');
    EXPECT_EQ(ps.sspred[0].pc, 1.0f);
    EXPECT_EQ(ps.coilwt[0], 2.0);
    EXPECT_EQ(ps.coilwt[1], 2.0);
    EXPECT_EQ(ps.coilwt[2], 0.0);
    EXPECT_EQ(ps.coilwtini[1], 2.0);
    // A sequence shorter than n is not read past its end.
    ps.emptyss2("AC", 5);
    EXPECT_EQ(ps.sspred[4].aa, 0);

    // emptypaa returns the paa member itself; 16 records are checked as zeroed for a length of 4,
    // and a length of 0 gives null.
    paainfo* a = ps.emptypaa(4);
    ASSERT_EQ(a, ps.paa);
    for (int k = 0; k < 16; k++) EXPECT_EQ(a[k].flag, 0);
    EXPECT_EQ(ps.emptypaa(0), nullptr);
}
