// covregrid's binary library (MODE 0, 1 or 2) into the model: the title
// record, the record of the output boundaries, and two records per case. The
// records do not name the reactions; the case file beside the library does,
// when there is one. The library holds the groups from the highest energy
// down: every vector and matrix is reversed into the model's order.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

#include "formats/case_file.hpp"
#include "records/binary.hpp"
#include "runtime/stop.hpp"
#include "tool/input.hpp"
#include "tool/text.hpp"

namespace cov::tool {

namespace {

std::vector<double> reversed(const std::vector<float>& v) {
  return std::vector<double>(v.rbegin(), v.rend());
}

// An IGM x IGM matrix of the library, column by column, group 1 the highest.
Matrix from_library(const std::vector<float>& words, std::size_t first, int IGM) {
  Matrix m(IGM);
  const std::size_t n = static_cast<std::size_t>(IGM);
  for (std::size_t j = 0; j < n; ++j) {
    for (std::size_t i = 0; i < n; ++i) {
      m.at(IGM - 1 - static_cast<int>(i), IGM - 1 - static_cast<int>(j)) = words[first + j * n + i];
    }
  }
  return m;
}

class LibraryReader {
 public:
  explicit LibraryReader(const std::string& path)
      : path_(path), in_(BinaryIn::open(path, 10, path)) {
    std::error_code ec;
    size_ = std::filesystem::file_size(path, ec);
  }

  [[noreturn]] void fail(const std::string& what) const {
    io_failure(path_ + ", record " + std::to_string(in_->record_number()) + ": " + what);
  }

  // The first integer of the next record, which stays to be read.
  int peek_int(std::string_view expected) {
    const std::uint64_t at = in_->offset();
    const long record = in_->record_number();
    int v = 0;
    in_->read_required({v}, expected);
    in_->seek(at, record);
    return v;
  }

  // A group count the file has room for: IGM^2 reals must fit in it.
  void check_groups(int IGM) {
    const auto n = static_cast<std::uint64_t>(IGM);
    if (IGM < 1 || n * n * 4 > size_) {
      in_->read_record({});
      fail("IGM = " + std::to_string(IGM) + " does not fit the file");
    }
  }

  bool at_end() const { return in_->offset() >= size_; }
  BinaryIn& in() { return *in_; }

 private:
  std::string path_;
  std::unique_ptr<BinaryIn> in_;
  std::uint64_t size_ = 0;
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
  std::vector<formats::CaseLine> lines = formats::read_case_file(*in);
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
    if (!out.material(line.MAT)) out.materials.push_back({line.MAT, line.ZA, 0});
  }
}

}  // namespace

CovarianceFile read_library(const std::string& path, const std::string& cases_path) {
  LibraryReader r(path);
  BinaryIn& in = r.in();
  CovarianceFile out;
  out.path = path;
  out.kind = FileKind::Library;

  std::string title(80, ' ');
  in.read_required({title}, "the title record of a covariance library");
  out.title = trimmed(title);
  const int IGM = r.peek_int("the boundary record of a covariance library");
  r.check_groups(IGM);
  std::vector<float> XF(static_cast<std::size_t>(IGM) + 1), XNL(XF.size());
  int header_IGM = 0;
  in.read_required({header_IGM, std::span<float>(XF), std::span<float>(XNL)},
                   "the boundary record of a covariance library");
  out.boundaries = reversed(XF);
  if (!std::is_sorted(out.boundaries.begin(), out.boundaries.end())) {
    r.fail("output boundaries from the highest energy down expected");
  }

  const std::size_t G = static_cast<std::size_t>(IGM);
  std::vector<float> words;
  int first_mode = -1;
  bool mixed = false;
  std::vector<int> numbers;  // ICAS of each case record
  while (!r.at_end()) {
    int ICAS = 0, MODE = 0, case_IGM = 0;
    std::string case_title(80, ' ');
    in.read_required({ICAS, MODE, case_IGM, case_title}, "the first record of a case");
    if (MODE < 0 || MODE > 2) r.fail("MODE 0, 1 or 2 expected, not " + std::to_string(MODE));
    if (case_IGM != IGM) {
      r.fail("IGM = " + std::to_string(IGM) + " (the boundary record's) expected, not " +
             std::to_string(case_IGM));
    }
    words.assign((MODE == 0 ? 0 : 2 * G) + G * G, 0.0f);
    in.read_required({std::span<float>(words)}, "the second record of a case");
    Case c;
    c.number = static_cast<int>(out.cases.size()) + 1;
    c.mode = MODE;
    c.title = trimmed(case_title);
    if (MODE == 0) {
      c.covariance = from_library(words, 0, IGM);
      c.covariance_origin = Origin::Stored;
    } else {
      c.row = {reversed({words.begin(), words.begin() + G}), Origin::Stored};
      c.column = {reversed({words.begin() + G, words.begin() + 2 * G}), Origin::Stored};
      Matrix m = from_library(words, 2 * G, IGM);
      if (MODE == 1) {
        c.covariance = std::move(m);
        c.covariance_origin = Origin::Stored;
      } else {
        c.correlation = std::move(m);
        c.correlation_origin = Origin::Stored;
      }
    }
    numbers.push_back(ICAS);
    if (first_mode < 0) first_mode = MODE;
    mixed = mixed || MODE != first_mode;
    out.cases.push_back(std::move(c));
  }
  static constexpr const char* kHolds[] = {"MODE 0: relative covariances",
                                           "MODE 1: deviations and relative covariances",
                                           "MODE 2: deviations and correlations"};
  out.holds = mixed ? "cases of several MODEs" : first_mode < 0 ? "no case" : kHolds[first_mode];
  apply_case_file(out, numbers, cases_path.empty() ? path + ".cases" : cases_path);
  return out;
}

}  // namespace cov::tool
