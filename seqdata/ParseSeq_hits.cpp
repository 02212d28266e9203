// Alignment hits: PSI-BLAST text output and structure-alignment files.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "chain/ParseSeq.h"
#include "core/fileio.h"
#include "seqdata/seqhelpers.h"

namespace {

// A column counts as blank when colchar gives '\0' there or the character is a space.
bool blankat(const std::string& line, int col)
{
    char c = colchar(line, col);
    return c == '\0' || c == ' ';
}

// Stores one identifier line into the next slot of h: up to three fields
// split at '|' and ' ', field 1 from column 1. Each field is cut to its room.
void parseids(const std::string& line, hitinfo& h)
{
    // Field f is copied to byte offset at[f] and its length goes in byte f. The three regions
    // (3..7, 8..22 and 23..34) follow each other without overlap. For example, ">pdb|1abc|A x"
    // stores "pdb", "1abc" and "A".
    static const int at[3] = {3, 8, 23};
    static const int room[3] = {5, 15, 12};
    char* slot = h.ids[h.numid];
    std::memset(slot, 0, sizeof h.ids[0]);
    // Column 0 holds '>' or the indent, so it is skipped. Two separators in a row give an empty
    // field.
    size_t p = 1;
    for (int f = 0; f < 3; f++) {
        size_t e = p;
        while (e < line.size() && line[e] != '|' && line[e] != ' ') e++;
        // When p is already past the end of the line, the field is empty rather than read out of
        // range.
        size_t len = p < line.size() ? e - p : 0;
        if (len > (size_t)room[f]) len = (size_t)room[f];
        slot[f] = (char)len;
        if (len) std::memcpy(slot + at[f], line.data() + p, len);
        p = e + 1;
    }
    h.numid++;
    // From 1199 identifiers on, numid stays at 1199, so each further line overwrites that same
    // slot.
    if (h.numid > 1199) {
        std::printf("too many identical sequences\n");
        h.numid = 1199;
    }
}

// Reads the E-value from the text after the first ',' of the score line.
// With `patch`, an E-value printed without its mantissa ("e-150") reads as
// 1e-150. Unparsed: infinity, so the hit fails every E-value cut.
double readexpect(const std::string& scoreline, bool patch)
{
    double e = std::numeric_limits<double>::infinity();
    size_t comma = scoreline.find(',');
    if (comma == std::string::npos) return e;
    // Skips the ", " after the comma, so t starts at the expect text.
    std::string t = comma + 2 <= scoreline.size() ? scoreline.substr(comma + 2) : std::string();
    if (patch) {
        for (size_t i = 0; i < t.size(); i++) {
            // The patch looks for '=' followed by a space. If an 'e' comes next, that space
            // becomes '1', so "= e-150" reads as "=1e-150".
            if (t[i] != '=' || colchar(t, (int)i + 1) != ' ') continue;
            if (colchar(t, (int)i + 2) == 'e') {
                t[i + 1] = '1';
                break;
            }
            // A character at i+2 followed by 'e' at i+3 means a mantissa is present, as in "=
            // 1e-5", so nothing is changed.
            if (colchar(t, (int)i + 3) == 'e') break;
        }
    }
    double v;
    if (std::sscanf(t.c_str(), "Expect =%lf", &v) == 1) e = v;
    return e;
}

// The hit name of a BLAST hit: the header's first word after '>', cut to
// the room of hitinfo::name.
void blastname(const std::string& header, hitinfo& h)
{
    // If the header has no space after column 1, the name is the rest of the line.
    size_t e = header.find(' ', 1);
    std::string w = header.substr(1, e == std::string::npos ? std::string::npos : e - 1);
    if (w.size() > sizeof h.name - 1) {
        std::printf("hit name %s cut to %d characters\n", w.c_str(), (int)sizeof h.name - 1);
        w.resize(sizeof h.name - 1);
    }
    std::memcpy(h.name, w.data(), w.size());
    h.name[w.size()] = '\0';
}

// Shared BLAST text reader. `rounds`: start after the last round header;
// `patch`: read "e-150" as 1e-150.
bool readblast(ParseSeq& ps, const char* path, bool rounds, bool patch)
{
    fileptr fp = openfile(path, "r");
    if (!fp) {
        std::printf("Error when load blast file\n");
        return false;
    }
    std::vector<std::string> lines;
    std::string line;
    while (readline(fp.get(), line)) lines.push_back(line);
    const size_t nl = lines.size();

    size_t pos = 0;
    // Only the last round header counts, and it is found by five fixed letters. Without one,
    // reading starts after the leading "Searc" lines and one more line.
    if (rounds) {
        long last = -1;
        for (size_t i = 0; i < nl; i++) {
            const std::string& l = lines[i];
            if (colchar(l, 0) == 'R' && colchar(l, 1) == 'e' && colchar(l, 6) == 's' && colchar(l, 8) == 'f' &&
                colchar(l, 17) == 'd')
                last = (long)i;
        }
        if (last >= 0) {
            pos = (size_t)last + 1;
        } else {
            while (pos < nl && lines[pos].compare(0, 5, "Searc") == 0) pos++;
            pos++;  // and the first line that does not begin so
        }
    }

    // Any earlier hits are freed before parsing. A file with no hits therefore leaves the list
    // empty but still returns true.
    freehits(ps);
    std::vector<hitinfo> hits;
    hits.reserve(16);
    // Shares pos with the round skip above, so all reads go on from where that skip stopped.
    auto next = [&](std::string& out) -> bool {
        if (pos >= nl) return false;
        out = lines[pos++];
        return true;
    };

    std::string l;
    while (next(l)) {
        if (colchar(l, 0) != '>') continue;
        hitinfo h;
        std::memset(&h, 0, sizeof h);
        h.expect = std::numeric_limits<double>::infinity();
        blastname(l, h);
        parseids(l, h);

        // Further identifier lines up to the length line.
        bool done = false, eof = false;
        std::string cur;
        if (!next(cur)) break;
        while (!done) {
            // A blank column 10 marks a continuation identifier line only if column 8 or 9 holds
            // text. Wholly blank lines are passed over.
            if (blankat(cur, 10)) {
                if (!blankat(cur, 8) || !blankat(cur, 9)) parseids(cur, h);
                if (!next(cur)) { eof = true; break; }
                continue;
            }
            // "Length " fills columns 10 to 16, and its '=' must be at column 17.
            if (cur.compare(10, 7, "Length ") == 0 && colchar(cur, 17) == '=') {
                done = true;
                break;
            }
            parseids(cur, h);
            if (!next(cur)) { eof = true; break; }
        }
        if (eof) break;  // an unfinished hit is dropped
        int v = 0;
        if (std::sscanf(cur.c_str(), "          Length = %d", &v) == 1) h.slen = v;

        std::string scoreline, idline;
        // The first read skips the line after the length line. The second read gets the score
        // line.
        if (!next(scoreline) || !next(scoreline)) break;
        float sc;
        if (std::sscanf(scoreline.c_str(), " Score =%f", &sc) == 1) h.score = sc;
        h.expect = readexpect(scoreline, patch);

        if (!next(idline)) break;
        int a = 0, b = 0;
        // A hit with no positive alignment length is skipped. The outer loop then passes its
        // remaining lines until the next '>'.
        if (std::sscanf(idline.c_str(), " Identities =%d/%d", &a, &b) != 2 || b < 1) {
            std::printf("no alignment length in hit %d of %s\n", (int)hits.size() + 1, path);
            continue;
        }
        // Each block of 60 columns takes four lines; a length the rest of the
        // file cannot hold ends the reading.
        long long blocks = (b + 59) / 60;
        // For example, b = 130 gives 3 blocks, which need 12 lines left in the file.
        if (blocks * 4 > (long long)(nl - pos)) break;
        h.ident = a;
        h.alen = b;
        size_t p = idline.find("Posi");
        // posit stays 0 from the memset when no Positives field exists.
        if (p != std::string::npos) std::sscanf(idline.c_str() + p, "Positives =%d", &h.posit);
        p = idline.find("Gaps");
        h.gaps = 0;
        // Only a Gaps field found within the first 250 characters is read.
        if (p != std::string::npos && p < 250) std::sscanf(idline.c_str() + p, "Gaps =%d", &h.gaps);
        // alen is at least 1 here, so these divisions are defined.
        h.identfrac = (float)h.ident / h.alen;
        h.positfrac = (float)h.posit / h.alen;
        h.gapfrac = (float)h.gaps / h.alen;

        std::string q, m, s, blank;
        next(blank);
        std::string qa, ma, sa;
        bool complete = true;
        for (long long k = 0; k < blocks; k++) {
            // Every block but the last is 60 columns wide. With alen = 130, the last block is 130
            // - 120 = 10 wide.
            int width = (k == blocks - 1) ? h.alen - 60 * (int)(blocks - 1) : 60;
            if (!next(q) || !next(m) || !next(s)) {
                complete = false;
                break;
            }
            next(blank);
            // The residues start at the first capital letter or '-' from column 8 of the Query
            // line. The match and Sbjct lines are read at that same column.
            size_t st = 8;
            while (st < q.size() && q[st] != '-' && !(q[st] >= 'A' && q[st] <= 'Z')) st++;
            for (int c = 0; c < width; c++) {
                int col = (int)st + c;
                char qc = colchar(q, col), mc = colchar(m, col), scc = colchar(s, col);
                // Columns past the end of a line are filled with '-' for the sequences and ' ' for
                // the match line, so each string keeps width characters per block.
                qa.push_back(qc ? qc : '-');
                ma.push_back(mc ? mc : ' ');
                sa.push_back(scc ? scc : '-');
            }
            if (k == 0) {
                std::sscanf(q.c_str(), "Query:%d", &h.qstart);
                std::sscanf(s.c_str(), "Sbjct:%d", &h.sstart);
            }
            if (k == blocks - 1) {
                // The end positions are read one column after the last residue of the final block.
                intat(q, (int)st + width + 1, h.qend);
                intat(s, (int)st + width + 1, h.send);
            }
        }
        if (!complete) break;
        h.qali = newstr(qa, h.alen, '-');
        h.mali = newstr(ma, h.alen, ' ');
        h.sali = newstr(sa, h.alen, '-');
        // A hit is stored only after all its blocks were read.
        hits.push_back(h);
    }
    installhits(ps, hits.data(), (int)hits.size());
    return true;
}

}  // namespace

// Reads only the last round and repairs expect values that lack a mantissa.
bool ParseSeq::loadblast(const char* path) { return readblast(*this, path, true, true); }

// Reads the whole file and leaves expect values as printed.
bool ParseSeq::loadblastres(const char* path) { return readblast(*this, path, false, false); }

bool ParseSeq::loadstruprof(const char* path)
{
    fileptr fp = openfile(path, "rt");
    if (!fp) return false;
    std::vector<std::string> lines;
    std::string line;
    while (readline(fp.get(), line)) lines.push_back(line);
    int count = 0;
    for (size_t i = 1; i < lines.size(); i++)
        if (colchar(lines[i], 0) == '*' && colchar(lines[i], 4) == '*') count++;
    freehits(*this);
    // The old hits are already freed at this point, so a file with no entries leaves none.
    if (count == 0) return false;

    std::vector<hitinfo> hits;
    size_t pos = 1;
    for (int k = 0; k < count && pos + 5 <= lines.size(); k++, pos += 5) {
        hitinfo h;
        std::memset(&h, 0, sizeof h);
        h.expect = std::numeric_limits<double>::infinity();
        const std::string& title = lines[pos];
        char name[9900] = {0};
        float tm = 0;
        int slen = 0;
        // The title is shorter than name, so the %9899s read at column 7 fits.
        if (title.size() > 7 && title.size() < sizeof name) {
            int got = std::sscanf(title.c_str() + 7, "%9899s %f %d", name, &tm, &slen);
            if (got >= 1) {
                if (std::strlen(name) > sizeof h.name - 1) {
                    std::printf("hit name %s cut to %d characters\n", name, (int)sizeof h.name - 1);
                    name[sizeof h.name - 1] = '\0';
                }
                std::strcpy(h.name, name);
            }
            // identfrac takes the title's number first. The TM-score from the next line replaces
            // it when that line holds one.
            if (got >= 2) h.identfrac = tm;
            if (got >= 3) h.slen = slen;
        }
        int alnlen = 0;
        float rmsd = 0, tmscore = 0, id = 0;
        int got = std::sscanf(lines[pos + 1].c_str(), "Aligned length=  %d, RMSD=  %f, TM-score=%f, ID=%f",
                              &alnlen, &rmsd, &tmscore, &id);
        // The structure values reuse the hit fields: posit holds the aligned length, positfrac the
        // RMSD, identfrac the TM-score and gapfrac the ID.
        if (got >= 1) h.posit = alnlen;
        if (got >= 2) h.positfrac = rmsd;
        if (got >= 3) h.identfrac = tmscore;
        if (got >= 4) h.gapfrac = id;
        // The first alignment line sets alen, and the other two lines are built to that same
        // length.
        h.alen = (int)lines[pos + 2].size();
        h.sali = newstr(lines[pos + 2], h.alen, '-');
        h.mali = newstr(lines[pos + 3], h.alen, ' ');
        h.qali = newstr(lines[pos + 4], h.alen, '-');
        hits.push_back(h);
    }
    installhits(*this, hits.data(), (int)hits.size());
    // Success depends on numhit after the install, not on the entry count.
    return numhit > 0;
}

bool ParseSeq::loadstruprof2(const char* path)
{
    fileptr fp = openfile(path, "rt");
    if (!fp) return false;
    std::string first;
    int rows = 0;
    // The first line carries the row count at column 5 and its own alignment text from column 14.
    if (!readline(fp.get(), first) || !intat(first, 5, rows) || rows < 0) {
        std::printf("no row count in %s\n", path);
        return false;
    }
    std::vector<std::string> lines;
    std::string line;
    while ((int)lines.size() < rows && readline(fp.get(), line)) lines.push_back(line);
    // A short file still loads the rows it has.
    if ((int)lines.size() < rows) std::printf("short alignment file %s\n", path);

    std::string text = first.size() > 14 ? first.substr(14) : std::string();
    int L = (int)text.size();
    freehits(*this);
    // Hit 0 stands for the first line, and hits 1 to n stand for the rows.
    std::vector<hitinfo> hits(lines.size() + 1);
    for (hitinfo& h : hits) {
        std::memset(&h, 0, sizeof h);
        h.expect = std::numeric_limits<double>::infinity();
        h.alen = L;
        // Every hit gets the first line's text as its query and match strings.
        h.qali = newstr(text, L, '-');
        h.mali = newstr(text, L, '-');
    }
    hits[0].identfrac = 1.0f;
    hits[0].sali = newstr(text, L, '-');
    for (size_t i = 0; i < lines.size(); i++) {
        hitinfo& h = hits[i + 1];
        float f = 0;
        if (floatat(lines[i], 6, f)) h.identfrac = f;
        // Unless column 5 holds '-', the row's identfrac becomes -1 and replaces the value read at
        // column 6.
        if (colchar(lines[i], 5) != '-') h.identfrac = -1.0f;
        // A row shorter than 15 characters gives an empty text, which is built to length L with
        // '-'.
        h.sali = newstr(lines[i].size() > 14 ? lines[i].substr(14) : std::string(), L, '-');
    }
    installhits(*this, hits.data(), (int)hits.size());
    return true;
}
