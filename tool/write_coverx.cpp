#include "tool/write_coverx.hpp"

#include <algorithm>

#include "formats/coverx_records.hpp"
#include "formats/coverx_writer.hpp"
#include "records/binary.hpp"
#include "records/formatted.hpp"
#include "records/text_io.hpp"
#include "runtime/stop.hpp"
#include "tool/writable.hpp"

namespace cov::tool {

namespace {

// The values of one 9D record must fit covprobe's block storage.
constexpr int kBlockValues = formats::kCoverxMaxBlockValuesProbe;

// The file keeps the groups from the highest energy down, 4-byte reals.
std::vector<float> file_order(const std::vector<double>& v) {
  return std::vector<float>(v.rbegin(), v.rend());
}

[[noreturn]] void cannot(const CovarianceFile& file, const std::string& why) {
  cannot_write(file, "COVERX", why);
}

// Case c as the file holds it, column by column: element (r, g) from 1 at
// (g - 1) G + r - 1 is the model's (G - r, G - g).
formats::CoverxMatrix file_matrix(const CovarianceFile& file, const Case& each, int G) {
  const Case c = loaded(file, each, Quantity::Covariance);
  formats::CoverxMatrix m{c.MAT, c.MT, c.MAT1, c.MT1, G, 0, 0, 0, {}};
  m.values.reserve(c.covariance.values.size());
  for (int g = 1; g <= G; ++g) {
    for (int r = 1; r <= G; ++r) m.values.push_back(c.covariance.at(G - r, G - g));
  }
  return m;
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

void write_file(const CovarianceFile& file, formats::CoverxWriter out) {
  const std::vector<Reaction> pairs = reactions(file);
  check_writable(file, pairs);
  const int G = file.groups();
  formats::CoverxContents contents;
  contents.sizes.ngroup = contents.sizes.nngrup = G;
  contents.sizes.nmtrix = static_cast<int>(file.cases.size());
  contents.words = description(file.title);
  contents.boundaries = file_order(file.boundaries);
  const std::vector<const Deviations*> deviations = deviations_of(file, pairs);
  for (std::size_t k = 0; k < pairs.size(); ++k) {
    const Reaction& r = pairs[k];
    formats::CoverxPair& p = contents.pairs.emplace_back();
    p.MAT = r.MAT;
    p.MT = r.MT;
    if (const CrossSections* x = file.cross_section(r.MAT, r.MT)) p.first = file_order(x->values);
    if (const Deviations* d = deviations[k]) p.deviations = file_order(d->values);
  }
  out.head({"COVTOL", "CONVERTED   ", 1}, contents);
  for (const Case& c : file.cases) out.matrix(file_matrix(file, c, G), kBlockValues);
}

}  // namespace

void write_coverx(const CovarianceFile& file, TextOut& text) {
  // The text form's integers are I6 fields; the binary form's are words.
  require_fitting_numbers(
      file, "COVERX text",
      {{-99999, 999999}, {-99999, 999999}, "the binary form holds it (--to coverx-binary)"});
  write_file(file, formats::CoverxWriter(text));
}

void write_coverx(const CovarianceFile& file, BinaryOut& binary) {
  write_file(file, formats::CoverxWriter(binary));
}

double coverx_value_as_read(double v, CoverxForm form) {
  const float single = static_cast<float>(v);
  if (form == CoverxForm::Binary) return single;
  // The field after the record's label.
  return read_back(formatted(formats::coverx::reals_layout(), {" 9D ", single}).substr(4), true);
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
