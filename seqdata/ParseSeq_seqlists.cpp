// Sequence files and chain lists: template-chain lists (pdblist), pclist
// files, biological-unit name lists, and the small sequence-file operations.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "chain/ParseSeq.h"
#include "core/fileio.h"
#include "seqdata/seqlines.h"

namespace {

// Count on the first line of a counted list: refused (one message) when it
// is missing, negative or larger than the lines that follow.
bool listcount(const std::vector<std::string>& lines, const char* path, size_t first, int* n)
{
    // With five lines and first 1 there is room for four entries: a count of 4 passes and 5 is
    // refused. The ternary keeps the subtraction from wrapping when no line follows the count.
    int c = 0;
    if (lines.empty() || scanat(lines[0], 0, "%d", &c) != 1 || c < 0 ||
        (size_t)c > (lines.size() > first ? lines.size() - first : 0)) {
        std::printf("list count does not fit file %s\n", path);
        return false;
    }
    *n = c;
    return true;
}

// Exact, case-sensitive match against the table; -1 when the word is absent, and readpdblist
// stores that -1 unchanged as the moltype or method.
int wordcode(const std::string& w, const char* const* words, int count)
{
    for (int k = 0; k < count; k++)
        if (w == words[k]) return k;
    return -1;
}

}  // namespace

// Installs a new pdblist: numlist and numpdblist both give its length.
static void installpdblist(pdbentry*& list, int& numlist, int& numpdblist,
                           const std::vector<pdbentry>& recs)
{
    // Frees the old array before replacing it, so pointers into the previous pdblist are dangling
    // afterwards. An empty recs leaves list null and both counts 0.
    delete[] list;
    list = nullptr;
    numlist = numpdblist = (int)recs.size();
    if (numlist > 0) {
        list = new pdbentry[numlist]();
        std::copy(recs.begin(), recs.end(), list);
    }
}

// Same replacement rule as installpdblist: the old array is freed, and an empty recs leaves pclist
// null and num 0.
static void installpclist(pcentry*& list, int& num, const std::vector<pcentry>& recs)
{
    delete[] list;
    list = nullptr;
    num = (int)recs.size();
    if (num > 0) {
        list = new pcentry[num]();
        std::copy(recs.begin(), recs.end(), list);
    }
}

int ParseSeq::loadpdbselect(const char* path)
{
    std::vector<std::string> lines;
    if (!readtextlines(path, 254, lines)) {
        std::printf("Error when load pdb_select file %s\n", path);
        return 0;
    }
    int n = 0, total = 0;
    // Entries start on the fourth line (index 3), so only the lines after the three header lines
    // can hold the counted chains.
    size_t avail = lines.size() > 3 ? lines.size() - 3 : 0;
    // Only the chain count must parse; the residue total is read but not used, so a header without
    // it still passes.
    if (scanat(lineof(lines, 0), 19, "%d chains with %d residues", &n, &total) < 1 || n < 0 ||
        (size_t)n > avail) {
        std::printf("list count does not fit file %s\n", path);
        return 0;
    }
    std::vector<pdbentry> recs(n);
    for (int k = 0; k < n; k++) {
        const std::string& l = lines[3 + k];
        // The stored name joins the four characters of field(l, 8, 4) with the single one of
        // field(l, 12, 1).
        std::string name = field(l, 8, 4) + field(l, 12, 1);
        copyname(recs[k].name, sizeof recs[k].name, name, "chain name");
        float r2 = 0, r1 = 0;
        int len = 0;
        // An entry whose three numbers do not all parse keeps zero length and values but stays in
        // the list, so the list length always equals the header count.
        if (scanat(l, 14, "%d %f %f", &len, &r2, &r1) == 3) {
            recs[k].length = len;
            recs[k].r2 = r2;
            recs[k].r1 = r1;
        }
    }
    installpdblist(pdblist, numlist, numpdblist, recs);
    return 1;
}

int ParseSeq::loadPISCES(const char* path)
{
    std::vector<std::string> lines;
    if (!readtextlines(path, 299, lines)) {
        std::printf("Error when load PISCES file %s\n", path);
        return 0;
    }
    std::vector<pdbentry> recs;
    // Starts at index 1, so the first line is never read as an entry; lines without a name or an
    // integer second word are skipped rather than refused.
    for (size_t k = 1; k < lines.size(); k++) {
        int len;
        std::string name = wordat(lines[k], 0);
        if (name.empty() || scanat(lines[k], 0, "%*s %d", &len) != 1) continue;
        pdbentry e{};
        copyname(e.name, sizeof e.name, name, "chain name");
        e.length = len;
        // The result is not checked: floats that parse are stored, and any that do not keep the
        // zero from e{}.
        scanat(lines[k], 27, "%f %f %f", &e.r2, &e.r1, &e.r3);
        recs.push_back(e);
    }
    installpdblist(pdblist, numlist, numpdblist, recs);
    return 1;
}

int ParseSeq::loadlist(const char* path)
{
    std::vector<std::string> lines;
    if (!readtextlines(path, 254, lines)) {
        std::printf("Error when load list file %s\n", path);
        return 0;
    }
    int n;
    if (!listcount(lines, path, 1, &n)) return 0;
    std::vector<pdbentry> recs(n);
    for (int k = 0; k < n; k++) {
        copyname(recs[k].name, sizeof recs[k].name, wordat(lines[1 + k], 0), "chain name");
        // Measured after copyname has stored the name, so namelen matches the stored field, not
        // the raw word.
        recs[k].namelen = (int)std::strlen(recs[k].name);
    }
    installpdblist(pdblist, numlist, numpdblist, recs);
    return 1;
}

int ParseSeq::readpdblist(const char* path)
{
    static const char* moltypes[4] = {"prot", "nuc", "prot-nuc", "carb"};
    static const char* methods[3] = {"diffraction", "NMR", "EM"};
    std::vector<std::string> lines;
    if (!readtextlines(path, 299, lines)) {
        std::printf("Error when load pdblist file %s\n", path);
        return 0;
    }
    std::vector<pdbentry> recs;
    for (const std::string& l : lines) {
        // Each buffer is as long as the whole line plus its terminator, so no %s word of that line
        // can overrun it.
        std::vector<char> a(l.size() + 1), b(l.size() + 1), c(l.size() + 1);
        // Lines with fewer than three words are dropped, not refused.
        if (std::sscanf(l.c_str(), "%s %s %s", a.data(), b.data(), c.data()) != 3) continue;
        pdbentry e{};
        copyname(e.name, sizeof e.name, a.data(), "chain name");
        e.moltype = wordcode(b.data(), moltypes, 4);
        e.method = wordcode(c.data(), methods, 3);
        recs.push_back(e);
    }
    installpdblist(pdblist, numlist, numpdblist, recs);
    if (numpdblist > 0) std::printf("totnum %d last %s\n", numpdblist, pdblist[numpdblist - 1].name);
    return 1;
}

int ParseSeq::readpdblist2(const char* path)
{
    std::vector<std::string> lines;
    if (!readtextlines(path, 299, lines)) {
        std::printf("Error when load pdblist2 file %s\n", path);
        return 0;
    }
    std::vector<pdbentry> recs;
    for (const std::string& l : lines) {
        // Lines shorter than seven characters are skipped; the name is the four characters
        // starting at column 3.
        if (l.size() < 7) continue;
        pdbentry e{};
        copyname(e.name, sizeof e.name, l.substr(3, 4), "chain name");
        recs.push_back(e);
    }
    installpdblist(pdblist, numlist, numpdblist, recs);
    if (numpdblist > 0) std::printf("totnum %d last %s\n", numpdblist, pdblist[numpdblist - 1].name);
    return 1;
}

int ParseSeq::readpdblist3(const char* path)
{
    std::vector<std::string> lines;
    if (!readtextlines(path, 29999, lines)) {
        std::printf("Error when load pdblist3 file %s\n", path);
        return 0;
    }
    std::vector<pdbentry> recs;
    for (const std::string& l : lines) {
        std::string w = wordat(l, 0);
        if (w.empty()) continue;
        pdbentry e{};
        copyname(e.name, sizeof e.name, w, "chain name");
        recs.push_back(e);
    }
    installpdblist(pdblist, numlist, numpdblist, recs);
    if (numpdblist > 0) std::printf("totnum %d last %s\n", numpdblist, pdblist[numpdblist - 1].name);
    return 1;
}

int ParseSeq::readpdbchainlist(const char* path)
{
    std::vector<std::string> lines;
    if (!readtextlines(path, 299, lines)) {
        std::printf("no pclist file %s\n", path);
        return 0;
    }
    std::vector<pcentry> recs;
    for (const std::string& l : lines) {
        std::vector<char> code(l.size() + 1);
        pcentry e{};
        int t0, t1, t2;
        // All sixteen fields must convert, otherwise the line is dropped. The three type fields go
        // through int temporaries because the struct holds them as uint8_t.
        if (std::sscanf(l.c_str(), "%s %c %d %d %d %d %d %d %d %d %f %d %d %d %d %d", code.data(),
                        &e.chain, &e.date[0], &e.date[1], &e.date[2], &e.ival[0], &e.ival[1],
                        &e.ival[2], &e.count, &t0, &e.value, &t1, &t2, &e.size, &e.length[0],
                        &e.length[1]) != 16)
            continue;
        copyname(e.code, sizeof e.code, code.data(), "chain code");
        // Conversion to uint8_t keeps the value modulo 256, so a type of 257 is stored as 1.
        e.type0 = (uint8_t)t0;
        e.type1 = (uint8_t)t1;
        e.type2 = (uint8_t)t2;
        recs.push_back(e);
    }
    installpclist(pclist, numpclist, recs);
    if (numpclist > 0) {
        const pcentry& e = pclist[numpclist - 1];
        // Echoes the last record so that a caller can check the whole file was read.
        std::printf("total %6d last %s%c %5.2f %2d date %2d-%2d-%4d length [%d %d] %d type %1d "
                    "%1d %1d\n",
                    numpclist, e.code, e.chain, e.value, e.count, e.date[0], e.date[1], e.date[2],
                    e.length[0], e.length[1], e.size, e.type0, e.type1, e.type2);
    }
    return 1;
}

int ParseSeq::readpdbchainlist2(const char* path)
{
    std::vector<std::string> lines;
    if (!readtextlines(path, 89999, lines)) {
        std::printf("no pclist2 file %s\n", path);
        return 0;
    }
    std::vector<pcentry> recs;
    for (const std::string& l : lines) {
        std::string w = wordat(l, 0);
        if (w.empty()) continue;
        pcentry e{};
        copyname(e.code, sizeof e.code, w, "chain code");
        recs.push_back(e);
    }
    installpclist(pclist, numpclist, recs);
    if (numpclist > 0) std::printf("total %6d last %s\n", numpclist, pclist[numpclist - 1].code);
    return 1;
}

int ParseSeq::readpdbchainlist3(const char* path)
{
    std::vector<std::string> lines;
    if (!readtextlines(path, 299, lines)) {
        std::printf("no pclist2 file %s\n", path);
        return 0;
    }
    std::vector<pcentry> recs;
    for (const std::string& l : lines) {
        std::string w = wordat(l, 0);
        int extra;
        // A line is kept only when its second word is an integer; the code stays empty otherwise,
        // since e is built after the test.
        if (w.empty() || scanat(l, 0, "%*s %d", &extra) != 1) continue;
        pcentry e{};
        copyname(e.code, sizeof e.code, w, "chain code");
        e.extra = extra;
        recs.push_back(e);
    }
    installpclist(pclist, numpclist, recs);
    if (numpclist > 0) std::printf("total %6d last %s\n", numpclist, pclist[numpclist - 1].code);
    return 1;
}

int ParseSeq::readpdbchainlist22(const char* path)
{
    std::vector<std::string> lines;
    if (!readtextlines(path, 29999, lines)) {
        std::printf("no pclist2 file %s\n", path);
        return 0;
    }
    int n;
    // Unlike the uncounted readers, a count larger than the lines that follow refuses the whole
    // file and keeps the previous pclist.
    if (!listcount(lines, path, 1, &n)) return 0;
    std::vector<pcentry> recs(n);
    for (int k = 0; k < n; k++)
        copyname(recs[k].code, sizeof recs[k].code, wordat(lines[1 + k], 0), "chain code");
    installpclist(pclist, numpclist, recs);
    if (numpclist > 0) std::printf("total %6d last %s\n", numpclist, pclist[numpclist - 1].code);
    return 1;
}

int ParseSeq::readbiolist(const char* path)
{
    std::vector<std::string> lines;
    if (!readtextlines(path, 299, lines)) {
        std::printf("Error when load biolist file %s\n", path);
        return 0;
    }
    int n;
    if (!listcount(lines, path, 1, &n)) return 0;
    delete[] biolist;
    // Each entry is a zeroed fixed row of 100 characters, and copyname is given that same bound.
    biolist = n > 0 ? new char[n][100]() : nullptr;
    numbiolist = n;
    for (int k = 0; k < n; k++) copyname(biolist[k], 100, wordat(lines[1 + k], 0), "entry name");
    if (n > 0) std::printf("totnum %d last %s\n", n, biolist[n - 1]);
    return 1;
}

int ParseSeq::loadlinecomm(const char* path, int* out, int n)
{
    std::vector<std::string> lines;
    if (!readtextlines(path, 299, lines)) {
        std::printf("no comm file %s\n", path);
        return 0;
    }
    // out must hold at least n ints. A file with fewer than n lines is refused before anything is
    // written to out.
    if (n < 0 || (size_t)n > lines.size()) {
        std::printf("comm file %s holds %d lines, %d expected\n", path, (int)lines.size(), n);
        return 0;
    }
    for (int k = 0; k < n; k++)
        if (scanat(lines[k], 0, "%d", &out[k]) != 1) out[k] = 0;
    return 1;
}

int ParseSeq::selectbiolist(const char* biopath, const char* pcpath, const char* outpath)
{
    // Both loads replace this object's biolist and pclist. If either fails, the function returns
    // without writing the output file.
    if (!readbiolist(biopath) || !readpdbchainlist22(pcpath)) return 0;
    std::vector<int> chosen;
    for (int i = 0; i < numbiolist; i++) {
        if (i % 100 == 0) std::printf("doing %d %s\n", i, biolist[i]);
        // head is zero-filled because strncpy adds no terminator when the entry has four or more
        // characters. For "1abcA_1", head becomes "1abc".
        char head[5] = {0, 0, 0, 0, 0};
        std::strncpy(head, biolist[i], 4);
        // Linear search over pclist for every entry. The match is exact, so "1abc" does not match
        // a code "1ABC".
        for (int k = 0; k < numpclist; k++) {
            if (std::strcmp(pclist[k].code, head) == 0) {
                chosen.push_back(i);
                break;
            }
        }
    }
    fileptr fp = openfile(outpath ? outpath : "", "w");
    if (!fp) {
        std::printf("cannot write file %s\n", outpath);
        return 0;
    }
    // The output is a count line followed by the kept entries in their biolist order.
    std::fprintf(fp.get(), "%d\n", (int)chosen.size());
    for (int i : chosen) std::fprintf(fp.get(), "%s\n", biolist[i]);
    return 1;
}

int ParseSeq::biounitdiff(const char* oldpath, const char* newpath, const char* outpath)
{
    // Separate objects keep this object's biolist untouched by the comparison.
    ParseSeq oldlist, newlist;
    if (!oldlist.readbiolist(oldpath) || !newlist.readbiolist(newpath)) return 0;
    auto sorted = [](const ParseSeq& p) {
        std::vector<std::string> v;
        // Only the first 19 characters take part, so entries that differ only after them count as
        // the same.
        for (int i = 0; i < p.numbiolist; i++) v.emplace_back(std::string(p.biolist[i]).substr(0, 19));
        std::sort(v.begin(), v.end());   // byte-wise, as strcmp
        return v;
    };
    std::vector<std::string> a = sorted(oldlist), b = sorted(newlist);
    std::vector<std::string> added, removed;
    size_t i = 0, j = 0;
    // Merge walk over two sorted lists. With a = {x, y} and b = {y, z}, x goes to removed and z to
    // added. Duplicates pair off one by one: a = {x, x} with b = {x} reports one x as removed.
    while (i < a.size() && j < b.size()) {
        if (a[i] == b[j]) {
            i++;
            j++;
        } else if (a[i] < b[j]) {
            removed.push_back(a[i++]);
        } else {
            added.push_back(b[j++]);
        }
    }
    while (i < a.size()) removed.push_back(a[i++]);
    while (j < b.size()) added.push_back(b[j++]);
    fileptr fp = openfile(outpath ? outpath : "", "w");
    if (!fp) {
        std::printf("cannot write file %s\n", outpath);
        return 0;
    }
    std::fprintf(fp.get(), "%d added\n", (int)added.size());
    for (const std::string& s : added) std::fprintf(fp.get(), "%s\n", s.c_str());
    std::fprintf(fp.get(), "%d removed\n", (int)removed.size());
    for (const std::string& s : removed) std::fprintf(fp.get(), "%s\n", s.c_str());
    return 1;
}

int ParseSeq::loadsse(const char* path)
{
    std::vector<std::string> lines;
    if (!readtextlines(path, 4999, lines)) {
        std::fprintf(stderr, "Error when load sse file %s\n", path);
        return 0;
    }
    int n = 0;
    // The first line is a word followed by the length. n must leave room for the terminator at
    // seqdata[n], and the file needs one header line plus one line per 70 residues. For n = 141
    // that is (141 + 69) / 70 = 3 lines plus the header, so four lines.
    if (lines.empty() || scanat(lines[0], 0, "%*s %d", &n) != 1 || n < 0 || n > seqcap - 1 ||
        (size_t)(n + 69) / 70 + 1 > lines.size()) {
        std::fprintf(stderr, "sequence length does not fit file %s\n", path);
        return 0;
    }
    // Both buffers are allocated once with seqcap bytes and reused by later loads; seqhead is only
    // allocated here.
    if (!seqhead) seqhead = new char[seqcap]();
    if (!seqdata) seqdata = new char[seqcap]();
    // Clearing first leaves zeros where a line is shorter than 70; fasta2seq later writes those
    // zeros as X.
    std::memset(seqdata, 0, seqcap);
    // Line k's text goes to position 70 k; a longer line runs on and the
    // next line's copy overwrites it.
    for (int k = 0; 70 * k < n; k++) {
        const std::string& l = lines[1 + k];
        // room caps the copy so that the last line cannot pass seqcap - 1.
        size_t room = (size_t)seqcap - 1 - 70 * (size_t)k;
        std::memcpy(seqdata + 70 * k, l.data(), std::min(l.size(), room));
    }
    // Cuts off any run-on text from the last line beyond the declared length.
    seqdata[n] = '\0';
    seqnum = n;
    return 1;
}

int ParseSeq::fasta2seq(const char* path)
{
    if (seqnum <= 0 || !seqdata) {
        std::printf("No fasta file\n");
        return 0;
    }
    fileptr fp = openfile(path ? path : "", "w");
    if (!fp) {
        std::printf("Error when write sequence file\n");
        return 0;
    }
    // Writes exactly seqnum characters with no header and no newline; zero bytes become X.
    for (int i = 0; i < seqnum && i < seqcap; i++) std::fputc(seqdata[i] ? seqdata[i] : 'X', fp.get());
    return 1;
}

int ParseSeq::writefasta(const char* path)
{
    std::vector<std::string> lines;
    if (!readtextlines(path, 9999, lines)) {
        std::fprintf(stderr, "Error when load pdb sequence file\n");
        return 0;
    }
    // For each pdblist entry, the matching FASTA header is looked up and that entry is written to
    // its own file named after the entry.
    for (int e = 0; e < numlist && pdblist; e++) {
        const char* n = pdblist[e].name;
        char nm[5];
        for (int c = 0; c < 5; c++) nm[c] = n[c];
        // Zeroes every byte after the first terminator, so leftovers in the name field never take
        // part in the match.
        for (int c = 0; c < 5; c++)
            if (nm[c] == '\0') {
                for (int d = c; d < 5; d++) nm[d] = '\0';
                break;
            }
        auto codematch = [](char have, char want) {
            // An uppercase name letter also matches its lowercase form in the file: 'A' (65)
            // matches 'a' (97). A lowercase name letter matches only itself.
            return have == want || (std::isupper((unsigned char)want) && have == want + 32);
        };
        int found = -1;
        for (size_t k = 0; k < lines.size() && found < 0; k++) {
            const std::string& l = lines[k];
            // Characters 1 to 4 of the header must match the first four name characters, and
            // character 6 must equal the fifth. The first matching line wins.
            if (charat(l, 0) != '>' || charat(l, 6) != nm[4]) continue;
            bool ok = true;
            for (int c = 0; c < 4 && ok; c++) ok = codematch(charat(l, 1 + c), nm[c]);
            if (ok) found = (int)k;
        }
        if (found < 0) {
            std::printf("Not find the file: ");
            std::printf("%c%c%c%c%c\n", nm[0] ? nm[0] : ' ', nm[1] ? nm[1] : ' ',
                        nm[2] ? nm[2] : ' ', nm[3] ? nm[3] : ' ', nm[4] ? nm[4] : ' ');
            continue;
        }
        std::string out = std::string(nm, strnlen(nm, 5));
        // Entries whose name localname rejects are skipped, so no output file is created for them.
        if (!localname(out)) {
            std::printf("list name %s is no file name in this directory, skipped\n", out.c_str());
            continue;
        }
        const std::string& head = lines[found];
        int length = 0;
        size_t at = head.find("leng");
        // The length is the integer starting seven characters after the first "leng" in the
        // header; it is 0 when that text is absent or does not parse.
        if (at == std::string::npos || scanat(head, (int)at + 7, "%d", &length) != 1) length = 0;
        const std::string& seq = lineof(lines, found + 1);
        // Clamped to the following line, so the sequence is never read past its end.
        if (length > (int)seq.size()) length = (int)seq.size();
        if (length < 0) length = 0;
        fileptr fp = openfile(out + ".fasta", "w");
        if (!fp) {
            std::printf("cannot write file %s.fasta\n", out.c_str());
            continue;
        }
        std::fprintf(fp.get(), "%s\n", head.c_str());
        // Wraps at 80 characters with no newline after the last piece. A length of 170 gives 80,
        // 80 and 10 characters, with newlines after the first two only.
        for (int i = 0; i < length; i += 80) {
            std::fwrite(seq.data() + i, 1, std::min(80, length - i), fp.get());
            if (i + 80 < length) std::fputc('\n', fp.get());
        }
    }
    return 1;
}
