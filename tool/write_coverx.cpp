#include "tool/write_coverx.hpp"

#include <algorithm>
#include <span>

#include "formats/coverx.hpp"
#include "records/binary.hpp"
#include "records/layout.hpp"
#include "records/text_io.hpp"
#include "runtime/stop.hpp"
#include "tool/writable.hpp"

namespace cov::tool {

namespace {

// The values of one 9D record must fit covprobe's block storage.
constexpr int kBlockValues = formats::kCoverxMaxBlockValuesProbe;

// One COVERX record in either form: under its layout as text, as one binary
// record otherwise.
class CoverxSink {
 public:
  explicit CoverxSink(TextOut& text) : text_(&text) {}
  explicit CoverxSink(BinaryOut& binary) : binary_(&binary) {}

  void record(const Layout& layout, std::initializer_list<Out> items) {
    if (text_) {
      write(*text_, layout, items);
    } else {
      binary_->write_record(items);
    }
  }
  void reals(std::string_view label, std::span<const float> values) {
    static const Layout kReals("(A4,5E12.4/(6E12.4))");
    record(kReals, {label, values});
  }
  void ints(std::string_view label, std::span<const int> values) {
    static const Layout kInts("(A4,11I6/(12I6))");
    record(kInts, {label, values});
  }

 private:
  TextOut* text_ = nullptr;
  BinaryOut* binary_ = nullptr;
};

// The file keeps the groups from the highest energy down, 4-byte reals.
std::vector<float> file_order(const std::vector<double>& v) {
  return std::vector<float>(v.rbegin(), v.rend());
}

[[noreturn]] void cannot(const CovarianceFile& file, const std::string& why) {
  cannot_write(file, "COVERX", why);
}

// Matrix of case c in the file's order, column by column: element (r, g)
// from 1 at (g - 1) G + r - 1 is the model's (G - r, G - g).
void write_matrix(CoverxSink& out, const Case& c, int G) {
  const Matrix& m = c.covariance;
  auto at = [&](int r, int g) { return static_cast<float>(m.at(G - r, G - g)); };
  std::vector<int> band(G), diagonal(G), blocks;
  int in_block = 0, block_values = 0;
  for (int g = 1; g <= G; ++g) {
    int top = g, bottom = g;
    bool any = false;
    for (int r = 1; r <= G; ++r) {
      if (at(r, g) == 0.0f) continue;
      top = std::min(top, r);
      bottom = std::max(bottom, r);
      any = true;
    }
    band[g - 1] = any ? bottom - top + 1 : 0;
    diagonal[g - 1] = g - top + 1;
    if (block_values + band[g - 1] > kBlockValues) {
      blocks.push_back(in_block);
      in_block = block_values = 0;
    }
    ++in_block;
    block_values += band[g - 1];
  }
  blocks.push_back(in_block);
  static const Layout kId("(A4,5I6)");
  out.record(kId, {" 7D ", c.MAT, c.MT, c.MAT1, c.MT1, static_cast<int>(blocks.size())});
  std::vector<int> bands;
  for (int g = 0; g < G; ++g) bands.insert(bands.end(), {band[g], diagonal[g]});
  bands.insert(bands.end(), blocks.begin(), blocks.end());
  out.ints(" 8D ", bands);
  int g = 1;
  std::vector<float> values;
  for (int groups : blocks) {
    values.clear();
    for (int n = 0; n < groups; ++n, ++g) {
      const int top = g - diagonal[g - 1] + 1;
      for (int r = top; r < top + band[g - 1]; ++r) values.push_back(at(r, g));
    }
    out.reals(" 9D ", values);
  }
}

void check_writable(const CovarianceFile& file, const std::vector<Reaction>& pairs) {
  // Every group's band must fit one block.
  if (file.groups() > kBlockValues) {
    cannot(file, "a block holds at most " + std::to_string(kBlockValues) +
                     " values, fewer than the band of a group may need: not " +
                     std::to_string(file.groups()) + " groups");
  }
  if (pairs.size() > static_cast<std::size_t>(formats::kCoverxMaxPairs)) {
    cannot(file, "it holds at most 900 reactions, not " + std::to_string(pairs.size()));
  }
  if (file.cases.size() > static_cast<std::size_t>(formats::kCoverxMaxMatrices)) {
    cannot(file, "it holds at most 710 matrices, not " + std::to_string(file.cases.size()));
  }
  require_writable(file, "COVERX", Written::Covariance);
}

// The title as description words of 6 characters.
std::string description(const std::string& title) {
  std::string words = title.substr(0, 6 * static_cast<std::size_t>(formats::kCoverxMaxWords));
  words.resize((words.size() + 5) / 6 * 6, ' ');
  return words;
}

void write_file(const CovarianceFile& file, CoverxSink& out) {
  const std::vector<Reaction> pairs = reactions(file);
  check_writable(file, pairs);
  const int G = file.groups();
  const std::string words = description(file.title);
  static const Layout kIdentification("(A11,A6,1X,A12,1X,I6)");
  out.record(kIdentification, {" 0V COVERX ", "COVTOL", "CONVERTED   ", 1});
  static const Layout kSizes("(A4,7I6)");
  out.record(kSizes, {" 1D ", G, G, 0, 0, static_cast<int>(pairs.size()),
                      static_cast<int>(file.cases.size()), static_cast<int>(words.size() / 6)});
  if (!words.empty()) {
    static const Layout kWords("(A4,1X,11A6/(12A6))");
    out.record(kWords, {" 2D ", Out::pieces(words, 6)});
  }
  out.reals(" 3D ", file_order(file.boundaries));
  std::vector<int> triples;
  for (const Reaction& r : pairs) triples.insert(triples.end(), {r.MAT, r.MT, 0});
  out.ints(" 5D ", triples);
  const std::vector<const Deviations*> deviations = deviations_of(file, pairs);
  for (std::size_t k = 0; k < pairs.size(); ++k) {
    const Reaction& r = pairs[k];
    std::vector<float> record(2 * static_cast<std::size_t>(G), 0.0f);
    if (const CrossSections* x = file.cross_section(r.MAT, r.MT)) {
      std::vector<float> xs = file_order(x->values);
      std::copy(xs.begin(), xs.end(), record.begin());
    }
    if (const Deviations* d = deviations[k]) {
      std::vector<float> sd = file_order(d->values);
      std::copy(sd.begin(), sd.end(), record.begin() + G);
    }
    out.reals(" 6D ", record);
  }
  for (const Case& c : file.cases) write_matrix(out, c, G);
}

}  // namespace

void write_coverx(const CovarianceFile& file, TextOut& text) {
  CoverxSink sink(text);
  write_file(file, sink);
}

void write_coverx(const CovarianceFile& file, BinaryOut& binary) {
  CoverxSink sink(binary);
  write_file(file, sink);
}

std::string coverx_bytes(const CovarianceFile& file, CoverxForm form) {
  if (form == CoverxForm::Text) {
    TextOut text("COVERX", 30);
    write_coverx(file, text);
    return text.text();
  }
  BinaryOut binary("COVERX", 30);
  write_coverx(file, binary);
  return binary.bytes();
}

}  // namespace cov::tool
