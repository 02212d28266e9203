// Secondary-structure predictor outputs: one small fixture per format with
// its expected records, the same records whatever the file's end, and
// over-long or truncated input read safely.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "seqtest.h"

namespace {

using reader = int (*)(ParseSeq&, const char*);

// One predictor format: its fixture, its reader, the expected letters (residues, a slash, then
// states) and the first and last records' probabilities as seqtest::probs formats them to three
// decimals.
struct formatcase {
    const char* name;
    const char* fixture;
    reader load;
    const char* letters;   // aa / ss, '-' for a NUL letter
    const char* first;     // pc ph pe of the first record
    const char* last;      // pc ph pe of the last record
};

// Besides unifying signatures, the lambda fixes the extra selector or flag argument, so one
// fixture can appear in several rows.
#define R(call) [](ParseSeq& p, const char* f) { return p.call; }

// Rows that share a fixture (cdm, fdm and gorv-line; the two jpred rows; prof and prof-lead; cfssp
// with and without b) differ only in the argument fixed in the lambda, and each expects its own
// letters.
const formatcase formats[] = {
    {"sable", "sable.txt", R(loadss2sable(f)), "MKVLAAGIVG/CHHHHEEECC", "0.999 0.000 0.000",
     "0.999 0.000 0.000"},
    {"jufo", "jufo.txt", R(loadss2jufo(f)), "MKVLAAGIVG/CHHHHEEECC", "0.700 0.200 0.100",
     "0.700 0.200 0.100"},
    {"preda", "preda.txt", R(loadss2preda(f)), "MKVLAAGIVG/CHHHHEEECC", "0.600 0.200 0.200",
     "0.600 0.200 0.200"},
    {"simpa96", "simpa96.txt", R(loadss2simpa96(f)), "MKVLAAGIVG/CChhhhEEEC",
     "0.999 0.000 0.000", "0.999 0.000 0.000"},
    {"dsc", "dsc.txt", R(loadss2dsc(f)), "MKVLAAGIVG/CHHHHEEECC", "0.200 0.500 0.300",
     "0.200 0.500 0.300"},
    // Third row has three equal probabilities: coil.
    {"netsurfp", "netsurfp.txt", R(loadss2netsurfp(f)), "MKVL/CHCE", "0.800 0.100 0.100",
     "0.200 0.200 0.600"},
    {"esspred", "esspred.txt", R(loadss2esspred(f)), "MKVLAAGIVG/CHHHHEEECC",
     "0.999 0.000 0.000", "0.999 0.000 0.000"},
    {"predator", "predator.txt", R(loadss2predator(f)), "MKVLAAGIVG/CHHHHEEECC",
     "0.999 0.000 0.000", "0.999 0.000 0.000"},
    {"cdm", "cdmfdmgorv.txt", R(loadss2cdmfdmgorv(f, 0)), "----------/CHHHHEEECC",
     "0.999 0.000 0.000", "0.999 0.000 0.000"},
    {"fdm", "cdmfdmgorv.txt", R(loadss2cdmfdmgorv(f, 1)), "----------/CCHHHEEECC",
     "0.999 0.000 0.000", "0.999 0.000 0.000"},
    {"gorv-line", "cdmfdmgorv.txt", R(loadss2cdmfdmgorv(f, 2)), "----------/CHHHCEEECC",
     "0.999 0.000 0.000", "0.999 0.000 0.000"},
    // XAA is no standard residue: G; state 4, confidence 5: strand 0.5.
    {"ss23", "ss23.dat", R(loadss23(f)), "MKVG/CHHE", "0.900 0.050 0.050", "0.250 0.250 0.500"},
    {"prof-lead", "profapssp2.txt", R(loadss2profapssp2(f, false)), "GGMKVL/CCCHHE",
     "0.999 0.000 0.000", "0.200 0.200 0.600"},
    {"prof", "profapssp2.txt", R(loadss2profapssp2(f, true)), "MKVL/CHHE", "0.900 0.050 0.050",
     "0.200 0.200 0.600"},
    {"gorv", "gorv.txt", R(loadss2gorv(f)), "MKV/CHE", "0.800 0.100 0.100",
     "0.100 0.200 0.700"},
    {"yasspp", "yasspp.txt", R(loadss2yasspp(f)), "MKV/CHE", "0.999 0.000 0.000",
     "0.000 0.000 0.999"},
    {"porter", "porter.txt", R(loadss2porter(f)),
     "MKVLAAGIVGMKVLAAGIVGMKVLAAGIVGMKVLAAGIVGMKVLAAGIVGMKVLAAGIVGMKVLAAGIVG/"
     "CHHHHEEECCCHHHHEEECCCHHHHEEECCCHHHHEEECCCHHHHEEECCCHHHHEEECCCHHHHEEECC",
     "0.999 0.000 0.000", "0.999 0.000 0.000"},
    {"ucisspro4", "ucisspro4.txt", R(loadss2ucisspro4(f, false)), "MKVLAAGIVG/CHHHHEEECC",
     "0.999 0.000 0.000", "0.999 0.000 0.000"},
    {"jpred", "jpred3.txt", R(loadss2jpred3(f, 0)), "-----/CHHEC", "0.800 0.100 0.100",
     "0.900 0.050 0.050"},
    {"jpred-hmm", "jpred3.txt", R(loadss2jpred3(f, 1)), "-----/CHEEC", "0.800 0.100 0.100",
     "0.900 0.050 0.050"},
    // 10 -5 0 shift to 15 0 5 over 20; 0 0 0 stays 0 (divisor 1); 1 2 3 over 6.
    {"gor4", "gor4.txt", R(loadss2gor4(f)), "MKVL/CHEC", "0.250 0.750 0.000",
     "0.500 0.167 0.333"},
    // Four classes: T read as C, coil = (x3 + x4) / sum.
    {"gor4-4", "gor4c4.txt", R(loadss2gor4(f)), "MK/CH", "0.700 0.100 0.200",
     "0.300 0.400 0.300"},
    {"horiz", "horiz.txt", R(loadhoriz(f)), "MKVLAAGIVGAK/CHHHHEEECCHH", "9.000 0.000 0.000",
     "5.000 0.000 0.000"},
    {"phd", "phd.txt", R(loadss2phd(f)), "MKVLAAGIVG/CCHHHHEEEC", "0.900 0.000 0.000",
     "0.900 0.100 0.000"},
    {"predpro", "predpro.txt", R(loadss2predpro(f)), "MKVLAAGIVG/CHHHHEEECC",
     "0.900 0.000 0.000", "0.900 0.100 0.000"},
    // Residues 2-3 are marked helix and strand: strand without b, helix with b.
    {"cfssp", "cfssp.txt", R(loadss2cfssp(f, false)), "MKVLAAGIVG/HEEHCEEECC",
     "0.000 0.999 0.000", "0.999 0.000 0.000"},
    {"cfssp-b", "cfssp.txt", R(loadss2cfssp(f, true)), "MKVLAAGIVG/HHHHCEEECC",
     "0.000 0.999 0.000", "0.999 0.000 0.000"},
};

}  // namespace

// Each fixture is read with three file endings. The reader must return 1, give at least one
// record, and give the same letters and edge probabilities for every ending.
TEST(SsFormats, EveryFormatGivesItsRecordsWhateverTheFileEnd)
{
    for (const formatcase& c : formats) {
        const std::string text = seqtest::readfile(seqtest::fixture(c.fixture));
        // An unreadable or empty fixture would make all three variants trivially equal, so it
        // stops the test before the loop.
        ASSERT_FALSE(text.empty()) << c.fixture;
        for (int v = 0; v < 3; v++) {
            SCOPED_TRACE(std::string(c.name) + " variant " + std::to_string(v));
            std::string path = seqtest::scratch("fmt", seqtest::variant(text, v));
            ParseSeq ps;
            testing::internal::CaptureStdout();
            EXPECT_EQ(c.load(ps, path.c_str()), 1);
            testing::internal::GetCapturedStdout();
            ASSERT_GT(ps.numsspred, 0);
            EXPECT_EQ(seqtest::letters(ps), c.letters);
            EXPECT_EQ(seqtest::probs(ps, 0), c.first);
            EXPECT_EQ(seqtest::probs(ps, ps.numsspred - 1), c.last);
        }
    }
}

// emptyss2 first installs a three-residue prediction. A missing file must then return 0, print
// exactly one line that contains the path, and leave those three records in place.
TEST(SsFormats, MissingFileKeepsThePredictionAndSaysSo)
{
    for (const formatcase& c : formats) {
        SCOPED_TRACE(c.name);
        ParseSeq ps;
        ps.emptyss2("MKV", 3);
        testing::internal::CaptureStdout();
        EXPECT_EQ(c.load(ps, "/nonexistent/pred.txt"), 0);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("/nonexistent/pred.txt"), std::string::npos);
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1);
        EXPECT_EQ(ps.numsspred, 3);
    }
}

// Truncated fixtures (every prefix at line ends, and cuts inside lines) and
// over-long lines must read without touching memory outside the arrays
// (checked by the sanitizer build); the count always matches the array.
TEST(SsFormats, TruncatedAndOverlongInputReadSafely)
{
    // This 30000-character line is inserted after every line of a fixture, and appended once
    // without a trailing newline.
    const std::string longline(30000, 'H');
    for (const formatcase& c : formats) {
        SCOPED_TRACE(c.name);
        const std::string text = seqtest::readfile(seqtest::fixture(c.fixture));
        std::vector<std::string> inputs;
        // Prefixes in steps of 7 bytes cut the fixture at varying columns, both inside lines and
        // at line ends.
        for (size_t k = 0; k < text.size(); k += 7) inputs.push_back(text.substr(0, k));
        std::string widened;
        for (char ch : text) {
            widened += ch;
            if (ch == '\n') widened += longline + "\n";
        }
        inputs.push_back(widened);
        inputs.push_back(text + longline);
        for (const std::string& in : inputs) {
            ParseSeq ps;
            testing::internal::CaptureStdout();
            // The return value is ignored because a cut input may be either accepted or refused;
            // only the invariants checked below matter.
            c.load(ps, seqtest::scratch("cut", in).c_str());
            testing::internal::GetCapturedStdout();
            ASSERT_GE(ps.numsspred, 0);
            // A count with no array, or an array with a zero count, breaks this check.
            ASSERT_EQ(ps.numsspred == 0, ps.sspred == nullptr);
            // Reading every record lets the sanitizer build flag an array shorter than numsspred.
            for (int i = 0; i < ps.numsspred; i++) (void)ps.sspred[i].ss;
        }
    }
}

TEST(SsFormats, AnnouncedCountsBeyondTheFileAreRefused)
{
    // Counts announced in a file that exceed its rows, are negative, or are close to the int limit
    // must give 0 and one line of output, and leave the emptyss2 prediction untouched.
    struct {
        const char* text;
        reader load;
    } cases[] = {
        {"Porter\nQuery_length: 999999\na\nb\nc\nMKV\nCHE\n", R(loadss2porter(f))},
        {"Porter\nQuery_length: -4\na\nb\nc\nMKV\nCHE\n", R(loadss2porter(f))},
        {"MPSA\nx\n2000000000 3\nC 1 2 3 M\n", R(loadss2gor4(f))},
        {"protein:       UNK_query     length           900000\n", R(loadss2phd(f))},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        ParseSeq ps;
        ps.emptyss2("MKV", 3);
        testing::internal::CaptureStdout();
        EXPECT_EQ(c.load(ps, seqtest::scratch("count", c.text).c_str()), 0);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
        EXPECT_EQ(ps.numsspred, 3);
    }
}

// The jnetpred line gives comma-separated states with '-' read as coil. No residue letters are
// given, so each residue shows as '-'.
TEST(SsFormats, JpredKeyLineOfThreeStates)
{
    ParseSeq ps;
    ASSERT_EQ(ps.loadss2jpred3(seqtest::scratch("jp", "jnetpred:-,H,E,\n").c_str(), 0), 1);
    EXPECT_EQ(seqtest::letters(ps), "---/CHE");
}

// A range whose start (5) lies past its end (3) is reported with "refused". The reader still
// returns 1 but keeps no records.
TEST(SsFormats, CfsspRefusesBackwardRanges)
{
    ParseSeq ps;
    std::string text = "Secondary Structure:\nx\nx\n      5 MKV 3\nHelix     HHH\nSheet\n\n";
    testing::internal::CaptureStdout();
    EXPECT_EQ(ps.loadss2cfssp(seqtest::scratch("cf", text).c_str(), false), 1);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("refused"), std::string::npos);
    EXPECT_EQ(ps.numsspred, 0);
}

// Selector 3 for loadss2cdmfdmgorv, one past the 0..2 used in the format table, and selector 6 for
// loadss2jpred3 both make the reader return 0.
TEST(SsFormats, SelectorsOutsideTheirRangeAreRefused)
{
    ParseSeq ps;
    testing::internal::CaptureStdout();
    EXPECT_EQ(ps.loadss2cdmfdmgorv(seqtest::fixture("cdmfdmgorv.txt").c_str(), 3), 0);
    EXPECT_EQ(ps.loadss2jpred3(seqtest::fixture("jpred3.txt").c_str(), 6), 0);
    testing::internal::GetCapturedStdout();
}
