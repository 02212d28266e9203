// Template windows and template votes: 9-residue windows of every template
// chain scored against one query window, and templates ranked by how often
// and how high their fragments stand in the fragment files.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "chain/ParseSeq.h"
#include "core/fileio.h"
#include "fragments/segtools.h"

namespace {

// Index of the first list entry named `name`, -1 when none.
int findchain(const ParseSeq& ps, const char* name)
{
    for (int i = 0; i < ps.numlist; i++)
        if (std::strcmp(ps.pdblist[i].name, name) == 0) return i;
    return -1;
}

// Reads the headers of up to 200 fragments of `len` residue lines each and
// adds 200 - r to the vote of the chain fragment r names (its first word,
// cut to `namemax` characters). Headers that name no chain are counted in
// *unknown.
void votefile(const ParseSeq& ps, FILE* fp, int len, int namemax, std::vector<double>& votes,
              int* unknown)
{
    std::string line;
    for (int r = 0; r < 200; r++) {
        if (!readline(fp, line)) return;
        std::vector<char> word(line.size() + 1, 0);
        if (std::sscanf(line.c_str(), "%s", word.data()) == 1) {
            if ((int)std::strlen(word.data()) > namemax) word[(size_t)namemax] = 0;
            int c = findchain(ps, word.data());
            if (c >= 0)
                votes[(size_t)c] += 200 - r;
            else
                (*unknown)++;
        } else {
            (*unknown)++;
        }
        for (int k = 0; k < len; k++)
            if (!readline(fp, line)) return;
    }
}

// Fresh tmprank of 200 records, nothing ranked.
void newrank(ParseSeq& ps)
{
    delete[] ps.tmprank;
    ps.tmprank = new seginfo[200]();
    ps.numtmprank = 0;
}

// Every chain in list order offered to the descending vote list.
void rankvotes(ParseSeq& ps, const std::vector<double>& votes, int unknown)
{
    if (unknown > 0)
        std::printf("%d fragment headers name no chain of the template list; their votes are ignored\n",
                    unknown);
    for (int i = 0; i < ps.numlist; i++)
        segtools::insertdesc(ps.tmprank, ps.numtmprank, 200, ps.pdblist[i].name,
                             (float)votes[(size_t)i]);
}

bool haslist(const ParseSeq& ps, const char* who)
{
    if (ps.numlist < 0 || (ps.numlist > 0 && !ps.pdblist)) {
        std::printf("%s: no template list\n", who);
        return false;
    }
    return true;
}

}  // namespace

void ParseSeq::calcsegnum()
{
    numseg = 0;
    if (!haslist(*this, "calcsegnum")) return;
    for (int i = 0; i < numlist; i++) {
        std::string path = std::string(pdblist[i].name) + ".fasta";
        if (!loadseq(path.c_str())) {
            std::printf("Wrong to load fasta file\n");
            return;
        }
        if (seqnum > 8) numseg += seqnum - 8;
    }
}

void ParseSeq::calcsegdist(int qpos, const char* qname)
{
    delete[] segall;
    segall = nullptr;
    numsegall = 0;
    if (!haslist(*this, "calcsegdist")) return;
    if (numseg < 0) numseg = 0;
    segall = new seginfo[numseg > 0 ? numseg : 1]();
    numsegall = numseg;

    std::string q = qname ? qname : "";
    std::vector<spdf> qprof;
    if (!segtools::readfreqfile(*this, q + ".freq", qprof)) return;
    if (qpos < 0 || qpos > (int)qprof.size() - 9) {
        std::printf("calcsegdist: query window %d outside %s (%zu profile rows)\n", qpos,
                    q.c_str(), qprof.size());
        return;
    }
    // The query's SS rows up to the end of its window.
    std::vector<ssef> qss((size_t)qpos + 9);
    if (!loadss22((q + ".ss2").c_str(), qss.data(), qpos + 9)) return;

    int r = 0;
    bool full = false;
    std::vector<spdf> prof;
    std::vector<ssef> ss;
    for (int i = 0; i < numlist && !full; i++) {
        std::string name = pdblist[i].name;
        // As many SS rows as the profile has.
        bool ok = segtools::readfreqfile(*this, name + ".freq", prof);
        if (ok) ss.assign(prof.size(), ssef());
        if (!ok || !loadss22((name + ".ss2").c_str(), ss.data(), (int)ss.size())) {
            std::printf("calcsegdist: template %s skipped\n", name.c_str());
            continue;
        }
        int m = (int)prof.size();
        for (int t = 0; t + 9 <= m; t++) {
            if (r >= numsegall) {
                std::printf("calcsegdist: more template windows than the %d counted\n", numsegall);
                full = true;
                break;
            }
            double score = 0.0;
            for (int k = 0; k < 9; k++) {
                const spdf& a = qprof[(size_t)(qpos + k)];
                const spdf& b = prof[(size_t)(t + k)];
                for (int c = 0; c < 26; c++) score += std::fabs((double)a.val[c] - (double)b.val[c]);
                const ssef& x = qss[(size_t)(qpos + k)];
                const ssef& y = ss[(size_t)(t + k)];
                score += std::fabs((double)x.pc - y.pc) + std::fabs((double)x.ph - y.ph) +
                         std::fabs((double)x.pe - y.pe);
            }
            seginfo& s = segall[r];
            std::memset(s.name, 0, sizeof s.name);
            std::strncpy(s.name, name.c_str(), sizeof s.name - 1);
            s.start = t;
            s.score = (float)score;
            r++;
        }
    }

    if (!segorder || numsegorder != numsegall) {
        delete[] segorder;
        segorder = new int[numsegall > 0 ? numsegall : 1]();
        numsegorder = numsegall;
    }
    for (int k = 0; k < numsegorder; k++) segorder[k] = k;
    // Only the windows actually scored take part in the ranking.
    if (r > 0) partbub2(segall, r, segorder, 200);
}

void ParseSeq::calctmppdb(const char* dir, int n)
{
    newrank(*this);
    if (!haslist(*this, "calctmppdb")) return;
    std::vector<double> votes((size_t)(numlist > 0 ? numlist : 0), 0.0);
    std::string d = dir ? dir : "";
    int unknown = 0;
    for (int p = 0; p + 9 <= n; p++) {
        std::string path = d + "seqfra" + std::to_string(p) + ".topse";
        fileptr fp = openfile(path, "rt");
        if (!fp) {
            std::printf("Not found topse %s\n", path.c_str());
            return;
        }
        votefile(*this, fp.get(), 9, 7, votes, &unknown);
    }
    rankvotes(*this, votes, unknown);
}

void ParseSeq::calctmppdb2(const char* dir)
{
    newrank(*this);
    if (!haslist(*this, "calctmppdb2")) return;
    if (numsse > 1 && !sselist) {
        std::printf("calctmppdb2: no segment list\n");
        return;
    }
    std::vector<double> votes((size_t)(numlist > 0 ? numlist : 0), 0.0);
    std::string d = dir ? dir : "";
    int unknown = 0;
    for (int k = 0; k + 1 < numsse; k++) {
        int s = sselist[k].start;
        int len = sselist[k + 1].end + 1 - s;
        if (s < 0 || len < 1) {
            std::printf("calctmppdb2: segments %d and %d do not form a span\n", k, k + 1);
            return;
        }
        std::string path =
            d + "seqfra" + std::to_string(s) + "_" + std::to_string(len) + ".topse";
        fileptr fp = openfile(path, "rt");
        if (!fp) {
            std::printf("Not found topse %s\n", path.c_str());
            return;
        }
        votefile(*this, fp.get(), len, 5, votes, &unknown);
    }
    rankvotes(*this, votes, unknown);
}
