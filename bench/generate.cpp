// Writes the inputs of the whole-run benchmarks into a folder: BOXER files
// (199 groups: a box holds at most 200 rows, the boundaries of 200 groups
// would be 201) and COVERX text and binary files (200 groups) of one material
// with 10 and with 20 reactions, every cross-covariance included, and a
// BOXER file of 44 reactions (990 cases); a COVERX text file of 100
// self-covariances for covprobe; COVERX files of one self-covariance on 1968
// groups (covregrid) and on 1000 groups (covprobe); a card deck of 50 ITYP 3
// cases on 200 groups; a card deck of 990 cases (every pair of 44 reactions,
// the largest run the case limit allows) in ITYP 1 and 2; and the control
// decks of the runs. The covariance files are written by covtool's BOXER and
// COVERX writers, the decks through the layout engine.
//
//   generate FOLDER
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "bench/model.hpp"
#include "records/binary.hpp"
#include "records/layout.hpp"
#include "records/text_io.hpp"
#include "regrid/groups.hpp"
#include "tool/model.hpp"
#include "tool/write_boxer.hpp"
#include "tool/write_coverx.hpp"

namespace cov::bench {

namespace {

// ---------------------------------------------------------------------------
// Files

struct File {
  std::FILE* f = nullptr;
  explicit File(const std::string& path) : f(std::fopen(path.c_str(), "wb")) {
    if (!f) throw std::runtime_error("cannot create " + path);
  }
  ~File() { std::fclose(f); }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
};

class TextFile {
 public:
  explicit TextFile(const std::string& path) : file_(path), out_(file_.f, path, 30) {}
  ~TextFile() { out_.flush(); }
  TextOut& out() { return out_; }

 private:
  File file_;
  TextOut out_;
};

// ---------------------------------------------------------------------------
// BOXER and COVERX, through covtool's writers

// The model as covtool's covariance file: groups in increasing energy, the
// cross sections and deviations of every reaction, and the matrices of
// every reaction with itself and (with `cross`) with every later one.
tool::CovarianceFile covariance_file(const Model& m, bool cross) {
  const int G = m.groups();
  tool::CovarianceFile f;
  f.path = "generated";
  f.title = "LIB -a-200 MAT9228 BENCH SMOOTH COV";
  f.boundaries.assign(m.boundaries().rbegin(), m.boundaries().rend());
  f.materials = {{kMaterial, 0, 0}};
  auto increasing = [&](auto value) {
    std::vector<double> v(static_cast<std::size_t>(G));
    for (int k = 0; k < G; ++k) v[static_cast<std::size_t>(k)] = value(G - 1 - k);
    return v;
  };
  for (int r = 0; r < m.size(); ++r) {
    f.cross_sections.push_back(
        {kMaterial, m.MTs()[r], increasing([&](int g) { return m.cross_section(r, g); })});
  }
  for (int r = 0; r < m.size(); ++r) {
    for (int s = r; s < (cross ? m.size() : r + 1); ++s) {
      tool::Case c;
      c.number = static_cast<int>(f.cases.size()) + 1;
      c.MAT = c.MAT1 = kMaterial;
      c.MT = m.MTs()[r];
      c.MT1 = m.MTs()[s];
      c.row = {increasing([&](int g) { return m.deviation(r, g); }), tool::Origin::Stored};
      c.column = {increasing([&](int g) { return m.deviation(s, g); }), tool::Origin::Stored};
      c.covariance = tool::Matrix(G);
      for (int i = 0; i < G; ++i) {
        for (int j = 0; j < G; ++j)
          c.covariance.at(i, j) = m.covariance(r, G - 1 - i, s, G - 1 - j);
      }
      c.covariance_origin = tool::Origin::Stored;
      f.cases.push_back(std::move(c));
    }
  }
  return f;
}

// Every value has four digits: layout code 10, (1P8E10.3), as other codes write.
void write_boxer(const Model& m, const std::string& path) {
  tool::BoxerOptions four;
  four.digits = 4;
  TextFile file(path);
  tool::write_boxer(covariance_file(m, true), four, file.out());
}

void write_coverx_text(const Model& m, const std::string& path, bool cross) {
  TextFile file(path);
  tool::write_coverx(covariance_file(m, cross), file.out());
}

void write_coverx_binary(const Model& m, const std::string& path) {
  File file(path);
  BinaryOut out(file.f, path, 30);
  tool::write_coverx(covariance_file(m, true), out);
  out.flush();
}

// ---------------------------------------------------------------------------
// Decks

void title(TextOut& out, std::string text) {
  text.resize(80, ' ');
  write(out, "(20A4)", {Out::pieces(text, 4)});
}

// Card 2 of covregrid: IGO IGM NCAS IBOX NSW1 IPRT MODE NLIB IDEBUG.
void control(TextOut& out, std::span<const int> nine) { write(out, "(9I5)", {nine}); }

// Card 3: MATD, ZA and the reactions.
void identification(TextOut& out, std::span<const int> MTs) {
  write(out, "(I6,F8.1,10I5/(16I5))", {kMaterial, 0.0f, MTs});
}

void regrid_deck(const std::string& path, const std::string& text, int IGO,
                 std::span<const int> MTs, int IBOX, int IPRT) {
  TextFile file(path);
  title(file.out(), text);
  const int card[9] = {IGO, 175, static_cast<int>(MTs.size()), IBOX, 2, IPRT, 0, 0, 0};
  control(file.out(), card);
  identification(file.out(), MTs);
}

// The group cards of card input (NSW1 = 0): the input and the output
// boundaries (the 175-group structure) as lethargies.
void lethargy_cards(TextOut& out, const Model& m) {
  auto lethargies = [](std::span<const float> E) {
    std::vector<float> u;
    for (float e : E) u.push_back(static_cast<float>(std::log(1.0e7 / static_cast<double>(e))));
    return u;
  };
  write(out, "(1P6E13.5)", {std::span<const float>(lethargies(m.boundaries()))});
  write(out, "(1P6E13.5)", {std::span<const float>(lethargies(regrid::kVitJ175))});
}

// Cards 2 and 3 and the group cards of a card-input deck of NCAS cases;
// card 3 lists the column reaction of every case.
void card_deck_head(TextOut& out, const Model& m, std::span<const int> columns) {
  const int card[9] = {m.groups(), 175, static_cast<int>(columns.size()), 2, 0, 0, 0, 0, 0};
  control(out, card);
  identification(out, columns);
  lethargy_cards(out, m);
}

void case_cards(TextOut& out, const std::string& text, int MT, int MT2, int ITYP) {
  title(out, text);
  write(out, "(I6,F10.4,2I6)", {kMaterial, 233.0248f, MT, MT2});
  write(out, "(F6.1,I3)", {0.0f, ITYP});
}

// 50 self-covariances given in full (ITYP 3) onto the 175-group structure.
void write_full_matrix_deck(const std::string& path) {
  std::vector<int> MTs = reactions(50);
  Model m(MTs);
  TextFile file(path);
  TextOut& out = file.out();
  title(out, "BENCHMARK: 50 SELF-COVARIANCES OF MAT 9228 ON 200 GROUPS (ITYP 3), TO 175 GROUPS");
  card_deck_head(out, m, MTs);
  for (int r = 0; r < m.size(); ++r) {
    case_cards(out, "MAT 9228 MT " + std::to_string(MTs[r]) + " RELATIVE COVARIANCE, 200 GROUPS",
               MTs[r], MTs[r], 3);
    write(out, "(1P6E13.5)", {std::span<const float>(m.matrix(r, r))});
  }
}

// Correlation entry cards (row, column, correlation) ended by a zero entry.
// Entries that the F6.3 field would show as zero are left out.
void entry_cards(TextOut& out, const Model& m, int r, int s, int band, bool both_sides) {
  static const Layout kEntries("(6(2I3,F6.3))");
  std::vector<Out> items;
  std::vector<int> rows, columns;
  std::vector<float> values;
  for (int i = 0; i < m.groups(); ++i) {
    for (int j = both_sides ? std::max(0, i - band) : i + 1;
         j <= std::min(m.groups() - 1, i + band); ++j) {
      double c = m.correlation(r, i, s, j);
      if (std::fabs(c) < 0.0005) continue;
      rows.push_back(i + 1);
      columns.push_back(j + 1);
      values.push_back(static_cast<float>(c));
    }
  }
  rows.push_back(0);
  columns.push_back(0);
  values.push_back(0.0f);
  for (std::size_t k = 0; k < values.size(); ++k) {
    items.push_back(rows[k]);
    items.push_back(columns[k]);
    items.push_back(values[k]);
  }
  write(out, kEntries, std::span<const Out>(items));
}

// The largest run the case limit allows: 990 cases, every pair of 44
// reactions, in correlation entry cards within a band around the diagonal:
// self-covariances as ITYP 1 (one set of deviations, mirrored entries),
// the others as ITYP 2 (both sets, every entry given).
void write_entry_deck(const std::string& path) {
  std::vector<int> MTs = reactions(44);
  Model m(MTs);
  std::vector<int> columns;
  for (int r = 0; r < m.size(); ++r)
    for (int s = r; s < m.size(); ++s) columns.push_back(MTs[s]);
  TextFile file(path);
  TextOut& out = file.out();
  title(out, "BENCHMARK: 990 CASES OF MAT 9228 ON 200 GROUPS (ITYP 1 AND 2), TO 175 GROUPS");
  card_deck_head(out, m, columns);
  auto percent = [&](int r) {
    std::vector<float> p;
    for (int g = 0; g < m.groups(); ++g) p.push_back(100.0f * m.deviation(r, g));
    return p;
  };
  for (int r = 0; r < m.size(); ++r) {
    for (int s = r; s < m.size(); ++s) {
      const std::string what = "MAT 9228 MT " + std::to_string(MTs[r]) + "/MT " +
                               std::to_string(MTs[s]) + " CORRELATIONS NEAR THE DIAGONAL";
      case_cards(out, what, MTs[r], MTs[s], r == s ? 1 : 2);
      write(out, "(6F12.5)", {std::span<const float>(percent(r))});
      if (r != s) write(out, "(6F12.5)", {std::span<const float>(percent(s))});
      if (r == s) {
        entry_cards(out, m, r, s, 60, false);
      } else {
        entry_cards(out, m, r, s, 29, true);
      }
    }
  }
}

void probe_deck(const std::string& path, int groups) {
  TextFile file(path);
  title(file.out(), "BENCHMARK: ALL SELF-COVARIANCES OF MAT 9228 ON THE COVERX FILE");
  write(file.out(), "(4I5)", {groups, 0, 0, 1});
  write(file.out(), "(I6,F8.1)", {kMaterial, 0.0f});
}

}  // namespace

int generate(const std::string& folder) {
  std::filesystem::create_directories(folder);
  auto at = [&](const std::string& name) { return folder + "/" + name; };
  for (int n : {10, 20, 44}) {
    std::vector<int> MTs = reactions(n);
    const std::string tag = std::to_string(n);
    const std::string what = "BENCHMARK: MAT 9228, " + tag + " REACTIONS, ";
    {
      // A BOXER box holds at most 200 rows, and the boundaries of 200 groups
      // would need 201: 199 groups.
      Model m(MTs, kGroups - 1);
      write_boxer(m, at("boxer-" + tag + ".lib"));
      regrid_deck(at("boxer-" + tag + ".deck"), what + "199 GROUPS TO 175 GROUPS, BOXER",
                  m.groups(), MTs, 0, 0);
      regrid_deck(at("boxer-" + tag + "-listed.deck"),
                  what + "199 GROUPS TO 175 GROUPS, BOXER, IPRT=1", m.groups(), MTs, 0, 1);
    }
    // 44 reactions (990 cases, the largest run the case limit allows): BOXER only.
    if (n == 44) continue;
    Model m(MTs);
    write_coverx_text(m, at("coverx-" + tag + ".txt"), true);
    write_coverx_binary(m, at("coverx-" + tag + ".bin"));
    regrid_deck(at("coverx-text-" + tag + ".deck"), what + "200 GROUPS TO 175 GROUPS, COVERX TEXT",
                m.groups(), MTs, 1, 0);
    regrid_deck(at("coverx-binary-" + tag + ".deck"),
                what + "200 GROUPS TO 175 GROUPS, COVERX BINARY", m.groups(), MTs, -1, 0);
  }
  {
    std::vector<int> MTs = reactions(100);
    Model m(MTs);
    write_coverx_text(m, at("coverx-100.txt"), false);
    probe_deck(at("probe-100.deck"), kGroups);
  }
  {
    // Fine structures, read with --max-groups: the fission self-covariance
    // on 1968 groups onto the 175 groups, and on 1000 groups for covprobe.
    const std::vector<int> MTs = {18};
    Model fine(MTs, 1968);
    write_coverx_text(fine, at("coverx-1968.txt"), true);
    write_coverx_binary(fine, at("coverx-1968.bin"));
    regrid_deck(at("coverx-text-1968.deck"),
                "BENCHMARK: MAT 9228 MT 18, 1968 GROUPS TO 175 GROUPS, COVERX TEXT", 1968, MTs, 1,
                0);
    regrid_deck(at("coverx-binary-1968.deck"),
                "BENCHMARK: MAT 9228 MT 18, 1968 GROUPS TO 175 GROUPS, COVERX BINARY", 1968, MTs,
                -1, 0);
    write_coverx_text(Model(MTs, 1000), at("coverx-1000.txt"), false);
    probe_deck(at("probe-1000.deck"), 1000);
  }
  write_full_matrix_deck(at("ityp3-50.deck"));
  write_entry_deck(at("entries-990.deck"));
  return 0;
}

}  // namespace cov::bench

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: generate FOLDER\n");
    return 2;
  }
  try {
    return cov::bench::generate(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "generate: %s\n", e.what());
    return 1;
  }
}
