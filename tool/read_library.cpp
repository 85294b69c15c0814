// covregrid's binary library (formats/library.hpp) into the model. The
// records do not name the reactions; the case file beside the library does,
// when there is one. The library holds the groups from the highest energy
// down: every vector and matrix is reversed into the model's order.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>

#include "formats/case_file.hpp"
#include "formats/library.hpp"
#include "runtime/stop.hpp"
#include "tool/input.hpp"
#include "tool/text.hpp"

namespace cov::tool {

namespace {

std::vector<double> reversed(std::span<const float> v) {
  return std::vector<double>(v.rbegin(), v.rend());
}

// An IGM x IGM matrix of the library, column by column, group 1 the highest.
Matrix from_library(std::span<const float> words, int IGM) {
  Matrix m(IGM);
  const std::size_t n = static_cast<std::size_t>(IGM);
  for (std::size_t j = 0; j < n; ++j) {
    for (std::size_t i = 0; i < n; ++i) {
      m.at(IGM - 1 - static_cast<int>(i), IGM - 1 - static_cast<int>(j)) = words[j * n + i];
    }
  }
  return m;
}

// The diagonal of such a matrix, in the model's order.
std::vector<double> library_diagonal(std::span<const float> words, int IGM) {
  const std::size_t n = static_cast<std::size_t>(IGM);
  std::vector<double> d;
  for (std::size_t g = n; g-- > 0;) d.push_back(words[g * n + g]);
  return d;
}

// The matrices of the library's cases, by case number: the records' words
// where the reading kept them, else read again.
class LibraryMatrices : public StoredMatrices {
 public:
  LibraryMatrices(std::string path, int IGM) : path_(std::move(path)), IGM_(IGM) {}

  struct Entry {
    formats::LibraryReader::Position at;
    std::vector<float> words;  // the matrix as the record holds it; empty when not kept
  };
  std::vector<Entry> entries;

  Matrix read(const Case& c, Quantity) const override {
    const Entry& e = entries.at(static_cast<std::size_t>(c.number - 1));
    if (!e.words.empty()) return from_library(e.words, IGM_);
    std::lock_guard<std::mutex> lock(mutex_);
    if (!in_) in_ = std::make_unique<formats::LibraryReader>(path_);
    in_->seek(e.at);
    formats::LibraryCase record;
    if (!in_->next(record))
      io_failure(path_ + ": case record " + std::to_string(c.number) + " is no longer there");
    return from_library(record.matrix, IGM_);
  }

 private:
  std::string path_;
  int IGM_;
  mutable std::mutex mutex_;
  mutable std::unique_ptr<formats::LibraryReader> in_;
};

void apply_case_file(CovarianceFile& out, const std::vector<int>& ICAS,
                     const std::string& cases_path) {
  std::error_code ec;
  if (!std::filesystem::exists(cases_path, ec)) {
    out.notes.push_back("no case file " + cases_path + ": the cases are known by number only");
    for (Case& c : out.cases) c.identified = false;
    return;
  }
  auto in = TextIn::open(cases_path, 11, cases_path);
  const formats::CaseFileContents contents = formats::read_case_file(*in);
  const std::vector<formats::CaseLine>& lines = contents.lines;
  // A case file stamped with another library is not this library's, even
  // where its lines would fit.
  if (contents.library) {
    if (auto foreign = formats::foreign_library(*contents.library, out.path, out.path)) {
      io_failure(cases_path + ": " + *foreign +
                 "; make the library again, or give its own case file with --cases");
    }
  }
  if (lines.size() != out.cases.size()) {
    io_failure(cases_path + ": " + std::to_string(lines.size()) + " cases listed, " +
               std::to_string(out.cases.size()) + " in " + out.path +
               " expected (a case file of another library?)");
  }
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const formats::CaseLine& line = lines[k];
    Case& c = out.cases[k];
    if (line.CASE != ICAS[k] || line.MODE != c.mode || line.IGM != out.groups()) {
      io_failure(cases_path + ", line " + std::to_string(k + 2) + ": case " +
                 std::to_string(ICAS[k]) + ", MODE " + std::to_string(c.mode) + " and IGM " +
                 std::to_string(out.groups()) + " expected, as case record " +
                 std::to_string(k + 1) + " of " + out.path + " holds them");
    }
    c.MAT = c.MAT1 = line.MAT;
    c.MT = line.MT;
    c.MT1 = line.MT1;
    if (!out.material(line.MAT)) {
      Material m{line.MAT, line.ZA, 0};
      m.ZA_by_rule = line.ZA == ZA_by_rule(line.MAT);
      out.materials.push_back(m);
    }
  }
}

}  // namespace

CovarianceFile read_library(const std::string& path, const std::string& cases_path,
                            const Kept& kept) {
  formats::LibraryReader in(path);
  const formats::LibraryHeader& header = in.header();
  CovarianceFile out;
  out.path = path;
  out.kind = FileKind::Library;
  out.title = trimmed(header.TIT);
  out.boundaries = reversed(header.XF);

  const int IGM = header.IGM;
  int first_mode = -1;
  bool mixed = false;
  std::vector<int> numbers;  // ICAS of each case record
  auto matrices = std::make_shared<LibraryMatrices>(path, IGM);
  // The reactions are known once the case file is read: the records are
  // kept within the budget until then.
  std::size_t kept_bytes = 0;
  for (formats::LibraryCase record;;) {
    const formats::LibraryReader::Position at = in.position();
    if (!in.next(record)) break;
    Case c;
    c.number = static_cast<int>(out.cases.size()) + 1;
    c.mode = record.MODE;
    c.title = trimmed(record.TIT2);
    LibraryMatrices::Entry& e = matrices->entries.emplace_back();
    e.at = at;
    if (kept_bytes + record.matrix.size_bytes() <= kKeptBytes) {
      kept_bytes += record.matrix.size_bytes();
      e.words.assign(record.matrix.begin(), record.matrix.end());
    }
    if (record.MODE != 0) {
      c.row = {reversed(record.NST1), Origin::Stored};
      c.column = {reversed(record.NST2), Origin::Stored};
    }
    if (record.MODE == 2) {
      c.correlation_origin = Origin::Stored;
    } else {
      c.covariance_origin = Origin::Stored;
      // A MODE 1 case gives its own deviations, but may be the
      // self-covariance that a MODE 0 case appended to the library takes
      // its deviations from.
      c.diagonal = library_diagonal(record.matrix, IGM);
    }
    numbers.push_back(record.ICAS);
    if (first_mode < 0) first_mode = record.MODE;
    mixed = mixed || record.MODE != first_mode;
    out.cases.push_back(std::move(c));
  }
  static constexpr const char* kHolds[] = {"MODE 0: relative covariances",
                                           "MODE 1: deviations and relative covariances",
                                           "MODE 2: deviations and correlations"};
  out.holds = mixed ? "cases of several MODEs" : first_mode < 0 ? "no case" : kHolds[first_mode];
  apply_case_file(out, numbers, cases_path.empty() ? path + ".cases" : cases_path);
  for (const Case& c : out.cases) {
    if (!kept.keeps(c)) matrices->entries[static_cast<std::size_t>(c.number - 1)].words = {};
  }
  out.stored = std::move(matrices);
  return out;
}

}  // namespace cov::tool
