// Writes the inputs of the whole-run benchmarks into a folder: BOXER files
// (199 groups: a box holds at most 200 rows, the boundaries of 200 groups
// would be 201) and COVERX text and binary files (200 groups) of one material
// with 10 and with 20 reactions, every cross-covariance included, and a
// BOXER file of 44 reactions (990 cases); a COVERX text file of 100
// self-covariances for covprobe; a card deck of 50 ITYP 3
// cases on 200 groups; a card deck of 990 cases (every pair of 44 reactions,
// the largest run the case limit allows) in ITYP 1 and 2; and the control
// decks of the runs. Every line goes through the layout engine with the
// layouts the readers read, every binary record through the binary record
// writer.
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
// BOXER

// Control words of one stretch of elements: a positive word n for n elements
// that equal the element above them, a negative word -n with one value for n
// equal elements. `above` holds the elements above; it is empty in the first
// row of a box, where a positive word would give zeros.
struct Coded {
  std::vector<float> values;
  std::vector<int> controls;
};

void code_stretch(std::span<const float> e, std::span<const float> above, Coded& into) {
  constexpr std::size_t kLongestRun = 999;  // an I4 control field
  std::size_t k = 0;
  while (k < e.size()) {
    std::size_t m = k;
    if (!above.empty() && e[k] == above[k]) {
      while (m < e.size() && e[m] == above[m] && m - k < kLongestRun) ++m;
      into.controls.push_back(static_cast<int>(m - k));
    } else {
      while (m < e.size() && e[m] == e[k] && m - k < kLongestRun) ++m;
      into.controls.push_back(-static_cast<int>(m - k));
      into.values.push_back(e[k]);
    }
    k = m;
  }
}

class BoxerWriter {
 public:
  BoxerWriter(TextOut& out, int groups) : out_(out), G(groups) {}

  // ITYPE 0, 1, 2: a vector of NROW values in file order.
  void vector(int ITYPE, int MT, std::span<const float> values) {
    Coded c;
    // Within a vector the element above is the one before.
    code_stretch(values.first(1), {}, c);
    code_stretch(values.subspan(1), values.first(values.size() - 1), c);
    box(ITYPE, MT, MT, c, 0, static_cast<int>(values.size()), 1);
  }

  // ITYPE 3: element(a, b) of the file's order, rows a = 1 .. G (the groups); a symmetric
  // matrix codes only columns a .. G of row a. Rows go into boxes as long as
  // the value and control lists fit.
  template <class Element>
  void matrix(int MT, int MT1, bool symmetric, Element element) {
    std::vector<float> row, above;
    Coded box_lists, row_lists;
    int rows_in_box = 0, boxes = 0;
    for (int a = 1; a <= G; ++a) {
      const int first = symmetric ? a : 1;
      above.clear();
      if (a > 1)
        for (int b = first; b <= G; ++b) above.push_back(element(a - 1, b));
      row.clear();
      for (int b = first; b <= G; ++b) row.push_back(element(a, b));
      row_lists = {};
      code_stretch(row, rows_in_box > 0 ? std::span<const float>(above) : std::span<const float>(),
                   row_lists);
      if (box_lists.values.size() + row_lists.values.size() > 880 ||
          box_lists.controls.size() + row_lists.controls.size() > 900) {
        box(3, MT, MT1, box_lists, ++boxes, G, symmetric ? 0 : G);
        box_lists = {};
        row_lists = {};
        rows_in_box = 0;
        code_stretch(row, {}, row_lists);
      }
      box_lists.values.insert(box_lists.values.end(), row_lists.values.begin(),
                              row_lists.values.end());
      box_lists.controls.insert(box_lists.controls.end(), row_lists.controls.begin(),
                                row_lists.controls.end());
      ++rows_in_box;
    }
    box(3, MT, MT1, box_lists, 0, G, symmetric ? 0 : G);
  }

 private:
  void box(int ITYPE, int MT, int MT1, const Coded& c, int LCONT, int NROW, int NCOL) {
    static const Layout kHeader("(I1,A3,8A4,2(I5,I4),2(I4,I3),3I4)");
    static const std::string kLabel = "   LIB -a-200 MAT9228 BENCH SMOOTH COV";
    constexpr int NVF = 10;  // (1P8E10.3)
    // (26I3) when every word fits three columns, (20I4) otherwise.
    bool narrow = true;
    for (int w : c.controls) narrow = narrow && w >= -99 && w <= 999;
    const int NCF = narrow ? 3 : 4;
    const int NVAL = static_cast<int>(c.values.size());
    const int NCTL = static_cast<int>(c.controls.size());
    write(out_, kHeader,
          {ITYPE, std::string_view(kLabel).substr(0, 3),
           Out::pieces(std::string_view(kLabel).substr(3, 32), 4), kMaterial, MT, kMaterial, MT1,
           NVAL, NVF, NCTL, NCF, LCONT, NROW, NCOL});
    if (NVAL > 0) write(out_, "(1P8E10.3)", {std::span<const float>(c.values)});
    if (NCTL > 0) write(out_, NCF == 3 ? "(26I3)" : "(20I4)", {std::span<const int>(c.controls)});
  }

  TextOut& out_;
  const int G;
};

// The NJOY order: the boundaries, then per reaction its cross sections, its
// standard deviations and its matrices with itself and with every later
// reaction. The file holds the groups from the lowest energy up.
void write_boxer(const Model& m, const std::string& path) {
  const int G = m.groups();
  TextFile file(path);
  BoxerWriter w(file.out(), G);
  std::vector<float> v(m.boundaries().rbegin(), m.boundaries().rend());
  w.vector(0, m.MTs()[0], v);
  auto file_order = [&](auto value) {
    std::vector<float> out(G);
    for (int a = 1; a <= G; ++a) out[a - 1] = value(G - a);
    return out;
  };
  for (int r = 0; r < m.size(); ++r) {
    const int MT = m.MTs()[r];
    w.vector(1, MT, file_order([&](int g) { return m.cross_section(r, g); }));
    w.vector(2, MT, file_order([&](int g) { return m.deviation(r, g); }));
    for (int s = r; s < m.size(); ++s) {
      w.matrix(MT, m.MTs()[s], s == r,
               [&](int a, int b) { return m.covariance(r, G - a, s, G - b); });
    }
  }
}

// ---------------------------------------------------------------------------
// COVERX

// One COVERX record in either form.
class CoverxSink {
 public:
  explicit CoverxSink(TextOut& text) : text_(&text) {}
  explicit CoverxSink(BinaryOut& binary) : binary_(&binary) {}

  void identification() {
    record("(A11,A6,1X,A12,1X,I6)", {" 0V COVERX ", "BENCH ", "SMOOTH 200G ", 1});
  }
  void sizes(std::span<const int> seven) { record("(A4,7I6)", {" 1D ", seven}); }
  void words(std::string_view words) {
    record("(A4,1X,11A6/(12A6))", {" 2D ", Out::pieces(words, 6)});
  }
  void reals(std::string_view label, std::span<const float> values) {
    record("(A4,5E12.4/(6E12.4))", {label, values});
  }
  void ints(std::string_view label, std::span<const int> values) {
    record("(A4,11I6/(12I6))", {label, values});
  }
  void matrix_id(std::span<const int> five) { record("(A4,5I6)", {" 7D ", five}); }

 private:
  void record(std::string_view layout, std::initializer_list<Out> items) {
    if (text_) {
      write(*text_, layout, items);
    } else {
      binary_->write_record(items);
    }
  }
  TextOut* text_ = nullptr;
  BinaryOut* binary_ = nullptr;
};

// The values of one block of kmax values must fit covprobe's block storage.
constexpr int kBlockValues = 30000;

// Matrix (r, s): bands of the nonzero rows of each column, blocks of whole
// columns as long as they fit.
void write_coverx_matrix(CoverxSink& out, const Model& m, int r, int s) {
  const int G = m.groups();
  std::vector<float> cv = m.matrix(r, s);
  std::vector<int> band(G), diagonal(G), blocks;
  int in_block = 0, block_values = 0;
  for (int h = 0; h < G; ++h) {
    band[h] = h < m.nonzero(s) ? m.nonzero(r) : 0;  // rows 1 .. nonzero(r)
    diagonal[h] = h + 1;
    if (block_values + band[h] > kBlockValues) {
      blocks.push_back(in_block);
      in_block = block_values = 0;
    }
    ++in_block;
    block_values += band[h];
  }
  blocks.push_back(in_block);
  const int id[5] = {kMaterial, m.MTs()[r], kMaterial, m.MTs()[s], static_cast<int>(blocks.size())};
  out.matrix_id(id);
  std::vector<int> bands;
  for (int h = 0; h < G; ++h) bands.insert(bands.end(), {band[h], diagonal[h]});
  bands.insert(bands.end(), blocks.begin(), blocks.end());
  out.ints(" 8D ", std::span<const int>(bands));
  int h = 0;
  std::vector<float> values;
  for (int groups : blocks) {
    values.clear();
    for (int n = 0; n < groups; ++n, ++h) {
      const float* column = cv.data() + static_cast<std::size_t>(h) * G;
      values.insert(values.end(), column, column + band[h]);
    }
    out.reals(" 9D ", values);
  }
}

// The groups from the highest energy down. With `cross` every matrix of two
// reactions, otherwise the self-covariances only.
void write_coverx(CoverxSink& out, const Model& m, bool cross) {
  const int G = m.groups();
  const int n = m.size();
  const int nmtrix = cross ? n * (n + 1) / 2 : n;
  const std::string words = "BENCH SMOOTHCOVAR.200 GR9228  ";
  const int sizes[7] = {G, G, 0, 0, n, nmtrix, static_cast<int>(words.size() / 6)};
  out.identification();
  out.sizes(sizes);
  out.words(words);
  out.reals(" 3D ", m.boundaries());
  std::vector<int> pairs;
  for (int MT : m.MTs()) pairs.insert(pairs.end(), {kMaterial, MT, 0});
  out.ints(" 5D ", pairs);
  for (int r = 0; r < n; ++r) {
    std::vector<float> record(2 * G);
    for (int g = 0; g < G; ++g) {
      record[g] = m.cross_section(r, g);
      record[G + g] = m.deviation(r, g);
    }
    out.reals(" 6D ", record);
  }
  for (int r = 0; r < n; ++r) {
    for (int s = r; s < (cross ? n : r + 1); ++s) write_coverx_matrix(out, m, r, s);
  }
}

void write_coverx_text(const Model& m, const std::string& path, bool cross) {
  TextFile file(path);
  CoverxSink sink(file.out());
  write_coverx(sink, m, cross);
}

void write_coverx_binary(const Model& m, const std::string& path) {
  File file(path);
  BinaryOut out(file.f, path, 30);
  CoverxSink sink(out);
  write_coverx(sink, m, true);
  out.flush();
}

// ---------------------------------------------------------------------------
// Decks

void title(TextOut& out, std::string text) {
  text.resize(80, ' ');
  write(out, "(20A4)", {Out::pieces(text, 4)});
}

// Card 2 of covregrid: IGO IGM NCAS IBOX NSW1 IPRT MODE NLIB IDEBUG.
void control(TextOut& out, std::span<const int> nine) {
  write(out, "(9I5)", {nine});
}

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

void probe_deck(const std::string& path) {
  TextFile file(path);
  title(file.out(), "BENCHMARK: ALL SELF-COVARIANCES OF MAT 9228 ON THE COVERX FILE");
  write(file.out(), "(4I5)", {kGroups, 0, 0, 1});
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
    probe_deck(at("probe-100.deck"));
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
