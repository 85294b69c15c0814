// An ENDF-6 group-wise covariance tape into the model, through the tape
// reader of endf/. The tape holds the groups in increasing energy, the
// model's order. Its matrices are relative covariances (ERRORR's default and
// covregrid's MODE 3), or absolute covariances (made relative with the
// tape's MF3 cross sections) or correlations (covregrid's MODE 4), as the
// options say.
#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <tuple>

#include "endf/groupwise_tape.hpp"
#include "formats/boundaries.hpp"
#include "runtime/stop.hpp"
#include "tool/export.hpp"
#include "tool/input.hpp"
#include "tool/text.hpp"

namespace cov::tool {

namespace {

// covregrid's tapes hold 1.0 in every group of MF3, in place of cross sections.
bool placeholders(const std::vector<double>& v) {
  return std::all_of(v.begin(), v.end(), [](double x) { return x == 1.0; });
}

// An absolute covariance made relative: each element divided by the two
// cross sections. Where one of them is 0 there is no relative covariance: a
// 0 stays as it is (refuse_unrelatable has refused another value).
double relative(double a, double x, double y) { return x != 0 && y != 0 ? a / (x * y) : a; }

void make_relative(std::span<double> a, const CrossSections& row, const CrossSections& column,
                   int G) {
  for (int i = 0; i < G; ++i) {
    const double x = row.values[static_cast<std::size_t>(i)];
    for (int j = 0; j < G; ++j) {
      double& v = a[static_cast<std::size_t>(i) * static_cast<std::size_t>(G) +
                    static_cast<std::size_t>(j)];
      v = relative(v, x, column.values[static_cast<std::size_t>(j)]);
    }
  }
}

// A value other than 0 where a cross section is 0 has no relative value:
// the first one, row by row, is refused.
void refuse_unrelatable(const std::string& path, const endf::GroupwiseMatrix& m,
                        const CrossSections& row, const CrossSections& column) {
  std::size_t k = 0;
  for (const endf::GroupwiseRow& r : m.rows) {
    const double x = row.values[static_cast<std::size_t>(r.g - 1)];
    for (int n = 0; n < r.NPL; ++n, ++k) {
      const int j = r.J1 - 1 + n;
      const double y = column.values[static_cast<std::size_t>(j)];
      const double a = m.values[k];
      if ((x != 0 && y != 0) || a == 0) continue;
      const CrossSections& zero = x == 0 ? row : column;
      io_failure(path + ", line " + std::to_string(m.line) +
                 ": --absolute: the covariance of MAT " + std::to_string(row.MAT) + ", MT " +
                 std::to_string(row.MT) + " group " + std::to_string(r.g) + " with MAT " +
                 std::to_string(column.MAT) + ", MT " + std::to_string(column.MT) + " group " +
                 std::to_string(j + 1) + " is " + csv_number(a) +
                 ", where the cross section of MAT " + std::to_string(zero.MAT) + ", MT " +
                 std::to_string(zero.MT) + " is 0: it has no relative value");
    }
  }
}

// A tape holds one subsection per pair of reactions; a second one (a section
// repeated, or a subsection within one) would be a second case of the pair.
void refuse_repeated_subsections(const std::string& path, const endf::GroupwiseTape& tape) {
  std::map<std::tuple<int, int, int, int>, long> first_line;
  for (const endf::GroupwiseMaterial& m : tape.materials) {
    for (const endf::GroupwiseMatrix& s : m.matrices) {
      const int MAT1 = s.MAT1 == 0 ? m.MAT : s.MAT1;
      auto [at, added] = first_line.try_emplace({m.MAT, s.MT, MAT1, s.MT1}, s.line);
      if (added) continue;
      io_failure(path + ", line " + std::to_string(s.line) + ": MF33/MT" + std::to_string(s.MT) +
                 " of MAT " + std::to_string(m.MAT) + " repeated: a second subsection for MAT1 " +
                 std::to_string(MAT1) + ", MT1 " + std::to_string(s.MT1) + " (the first at line " +
                 std::to_string(at->second) +
                 "); a tape holds one covariance per pair of reactions");
    }
  }
}

// The subsections of the tape's cases, by case number: with their rows
// where the reading kept them, else read again from the tape.
class TapeMatrices : public StoredMatrices {
 public:
  TapeMatrices(std::string path, int groups, std::size_t subsections)
      : path_(std::move(path)), groups_(groups) {
    subsections_.reserve(subsections);
  }

  // With the cross sections of its row and column when it is made relative.
  void add(endf::GroupwiseMatrix subsection, const CrossSections* row,
           const CrossSections* column) {
    const bool absolute = row && column;
    subsections_.push_back({std::move(subsection), absolute ? *row : CrossSections{},
                            absolute ? *column : CrossSections{}, absolute});
  }

  Matrix read(const Case& c, Quantity) const override {
    const Entry& e = subsections_.at(static_cast<std::size_t>(c.number - 1));
    Matrix m;
    m.n = groups_;
    if (!e.subsection.rows.empty()) {
      m.values = e.subsection.dense();
    } else {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!in_) in_ = TextIn::open(path_, 21, path_);
      m.values = endf::read_groupwise_subsection(*in_, e.subsection).dense();
    }
    if (e.absolute) make_relative(m.values, e.row, e.column, groups_);
    return m;
  }

 private:
  struct Entry {
    endf::GroupwiseMatrix subsection;
    CrossSections row, column;  // --absolute: the cross sections it is divided by
    bool absolute = false;
  };
  std::string path_;
  int groups_;
  std::vector<Entry> subsections_;
  mutable std::mutex mutex_;
  mutable std::unique_ptr<TextIn> in_;
};

}  // namespace

CovarianceFile read_tape(const std::string& path, const ReadOptions& options, const Kept& kept,
                         const Selection& selection) {
  auto in = TextIn::open(path, 21, path);
  // The rows of the cases asked for are kept, within the budget.
  endf::KeptRows rows;
  rows.wanted = [&kept](int MAT, int MT, int MAT1, int MT1) {
    return kept.keeps(MAT, MT, MAT1 == 0 ? MAT : MAT1, MT1);
  };
  rows.most_bytes = kKeptBytes;
  endf::GroupwiseTape tape = endf::read_groupwise_tape(*in, rows);
  refuse_repeated_subsections(path, tape);
  CovarianceFile out;
  out.path = path;
  out.kind = FileKind::EndfTape;
  out.title = trimmed(tape.identification);
  out.holds = options.absolute      ? "absolute covariances, made relative (--absolute)"
              : options.correlation ? "correlations (--correlation)"
                                    : "relative covariances";
  bool covregrid_tape = true;
  std::vector<int> passed;
  for (const endf::GroupwiseMaterial& m : tape.materials) {
    if (out.boundaries.empty()) {
      out.boundaries = m.boundaries;
      if (std::string fault =
              formats::boundary_order_fault(m.boundaries, formats::Listed::LowestFirst);
          !fault.empty()) {
        io_failure(path + ": MF1/MT451 of MAT " + std::to_string(m.MAT) + ": " + fault);
      }
    } else if (m.boundaries != out.boundaries) {
      io_failure(path + ": MAT " + std::to_string(m.MAT) +
                 " has another group structure than "
                 "the first material; covtool reads tapes of one group structure");
    }
    if (!out.material(m.MAT)) {
      Material material{m.MAT, m.ZA, m.AWR};
      material.temperature = m.temperature;
      material.format_flag = m.format_flag;
      out.materials.push_back(material);
    }
    for (const auto& [MT, values] : m.group_values) {
      covregrid_tape = covregrid_tape && placeholders(values);
      if (!placeholders(values) && !out.cross_section(m.MAT, MT)) {
        out.cross_sections.push_back({m.MAT, MT, values});
      }
    }
    for (int MF : m.files_passed) {
      if (std::find(passed.begin(), passed.end(), MF) == passed.end()) passed.push_back(MF);
    }
  }
  const int G = out.groups();
  std::size_t subsections = 0;
  for (const endf::GroupwiseMaterial& m : tape.materials) subsections += m.matrices.size();
  auto matrices = std::make_shared<TapeMatrices>(path, G, subsections);
  out.cases.reserve(subsections);
  for (endf::GroupwiseMaterial& m : tape.materials) {
    for (endf::GroupwiseMatrix& matrix : m.matrices) {
      Case c;
      c.number = static_cast<int>(out.cases.size()) + 1;
      c.MAT = m.MAT;
      c.MT = matrix.MT;
      c.MAT1 = matrix.MAT1 == 0 ? m.MAT : matrix.MAT1;
      c.MT1 = matrix.MT1;
      c.diagonal = std::move(matrix.diagonal);
      const CrossSections* row = nullptr;
      const CrossSections* column = nullptr;
      if (options.correlation) {
        c.correlation_origin = Origin::Stored;
        c.diagonal = {};
      } else if (options.absolute && selection.selects(c)) {
        // Only the cases selected need their cross sections: the others are
        // left out after the reading.
        row = out.cross_section(c.MAT, c.MT);
        column = out.cross_section(c.MAT1, c.MT1);
        if (!row || !column) {
          io_failure(path + ", line " + std::to_string(matrix.line) +
                     ": --absolute needs the MF3 "
                     "cross sections of MAT " +
                     std::to_string(row ? c.MAT1 : c.MAT) + ", MT " +
                     std::to_string(row ? c.MT1 : c.MT) + ", which the tape does not hold");
        }
        // A subsection whose rows were not kept is read again for the look.
        if (matrix.rows.empty()) {
          refuse_unrelatable(path, endf::read_groupwise_subsection(*in, matrix), *row, *column);
        } else {
          refuse_unrelatable(path, matrix, *row, *column);
        }
        c.covariance_origin = Origin::FromAbsolute;
        for (std::size_t g = 0; g < c.diagonal.size(); ++g) {
          c.diagonal[g] = relative(c.diagonal[g], row->values[g], row->values[g]);
        }
      } else {
        c.covariance_origin = Origin::Stored;
      }
      matrices->add(std::move(matrix), row, column);
      out.cases.push_back(std::move(c));
    }
  }
  out.stored = std::move(matrices);
  // covregrid writes the ZA that its rule gives for the deck's MAT.
  for (Material& m : out.materials) m.ZA_by_rule = covregrid_tape && m.ZA == ZA_by_rule(m.MAT);
  if (covregrid_tape && !options.correlation) {
    out.notes.push_back(
        "covregrid's tape (unit cross sections): read as relative covariances "
        "(MODE 3); --correlation reads a MODE 4 tape");
  }
  for (int MF : passed) {
    out.notes.push_back("the sections of MF " + std::to_string(MF) + " are not read");
  }
  return out;
}

}  // namespace cov::tool
