// What covtool knows of one covariance file, whatever its kind: the
// materials, one group structure, the group cross sections the file holds,
// and the covariance cases, each with the relative standard deviations of its
// two reactions, its relative covariance matrix and its correlation matrix,
// and for every one of these how it was obtained.
//
// One convention for every kind of file: groups run in increasing energy
// (ENDF order; group 0 is the lowest), and element (i, j) of a matrix belongs
// to group i of the row reaction (MAT, MT) and group j of the column reaction
// (MAT1, MT1). Values are double precision; files that store 4-byte reals give
// them exactly.
//
// A file may be read without its matrices: every case is known (its
// reactions, deviations and where each quantity comes from), and the
// matrices of a case come when asked for (loaded()), read again from the file
// or taken from what the reading kept, and derived then. Memory then follows
// the cases in hand, not the file. A case in memory holds each matrix as one
// contiguous row-major array of doubles (Matrix::values), which other
// languages can view without a copy.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/file_kind.hpp"

namespace cov::tool {

// The kinds of file covtool reads, and their names (formats/file_kind.hpp).
using formats::FileKind;
using formats::kind_name;

// How a quantity of a case was obtained.
enum class Origin {
  Absent,           // neither in the file nor derivable from it
  Stored,           // as the file holds it
  Diagonal,         // deviations: square roots of the diagonal of the case's own covariance
  SelfCovariance,   // deviations: square roots of the diagonal of the reaction's
                    // self-covariance, another case of the same file
  FromCovariance,   // correlation: covariance / (row deviation * column deviation),
                    // 0 where a deviation is 0
  FromCorrelation,  // covariance: row deviation * correlation * column deviation
  FromAbsolute,     // covariance: the file's absolute covariance divided by the two
                    // cross sections, 0 where a cross section is 0
};

// One word each, as info and index.csv show them: "absent", "stored",
// "diagonal", "self-covariance", "from-covariance", "from-correlation",
// "from-absolute".
std::string_view origin_name(Origin origin);

// A square matrix over the file's groups, row by row: element (i, j) at i * n + j.
struct Matrix {
  int n = 0;
  std::vector<double> values;

  Matrix() = default;
  explicit Matrix(int groups)
      : n(groups), values(static_cast<std::size_t>(groups) * static_cast<std::size_t>(groups)) {}

  bool empty() const { return values.empty(); }
  double at(int i, int j) const { return values[index(i, j)]; }
  double& at(int i, int j) { return values[index(i, j)]; }

 private:
  std::size_t index(int i, int j) const {
    return static_cast<std::size_t>(i) * static_cast<std::size_t>(n) + static_cast<std::size_t>(j);
  }
};

// A material of the file. ZA and AWR are 0 when the file does not give them.
struct Material {
  int MAT = 0;
  double ZA = 0;
  double AWR = 0;
  // ZA is the one that the ENDF-6 numbering gives for MAT, which is how
  // covregrid's case file comes by it when a deck names the material by
  // MAT; an older numbering (ENDF/B-V's 1306, carbon) gives another element.
  bool ZA_by_rule = false;
  // MF1/MT451 of an ENDF-6 tape: the temperature (K, C1 of its LIST) and
  // the format flag (L1 of its HEAD; ERRORR: the format of the evaluation,
  // 6). 0 when the file does not give them.
  double temperature = 0;
  int format_flag = 0;
};

// Group cross sections (barns) of one reaction, increasing energy; only where
// the file holds real ones (not the unit placeholders of covregrid's tapes).
// A reaction whose cross section is 0 in every group (an open channel of no
// width) has one, all zeros.
struct CrossSections {
  int MAT = 0, MT = 0;
  std::vector<double> values;
};

// A vector of relative standard deviations (fractions), one per group, and
// where it came from. Empty when Absent.
struct Deviations {
  std::vector<double> values;
  Origin origin = Origin::Absent;
};

struct Case {
  int number = 0;  // from 1, in file order
  // The row reaction (MAT, MT) and the column reaction (MAT1, MT1). All four
  // are 0 when the file does not say (a library without its case file).
  int MAT = 0, MT = 0, MAT1 = 0, MT1 = 0;
  bool identified = true;
  std::string title;  // a title the file gives the case (library: its case title), trimmed
  int mode = -1;      // covregrid's MODE for a library case, -1 otherwise

  Deviations row, column;  // relative standard deviations of the two reactions
  Matrix covariance;       // relative covariance; empty when Absent
  Origin covariance_origin = Origin::Absent;
  Matrix correlation;  // empty when Absent
  Origin correlation_origin = Origin::Absent;

  // The diagonal of the covariance as the file holds it (or as made
  // relative), which deviations are derived from while the matrix itself is
  // not in memory; set by the readers for self-covariances and cases of
  // unknown reactions, empty otherwise.
  std::vector<double> diagonal;

  // Row and column are the same reaction of the same material.
  bool self() const { return identified && MAT == MAT1 && MT == MT1; }
  // Every matrix that the origins name is in memory.
  bool loaded() const {
    return (covariance_origin == Origin::Absent || !covariance.empty()) &&
           (correlation_origin == Origin::Absent || !correlation.empty());
  }
};

// Which matrix of a case.
enum class Quantity { Covariance, Correlation };

// The matrices a file stores, for cases read without them: each reader gives
// its own (tool/read_*.cpp), which takes a matrix from what the reading kept
// in memory or reads it again from the file.
class StoredMatrices {
 public:
  virtual ~StoredMatrices() = default;
  // The matrix of case `c` that the file stores (its covariance: Stored or
  // FromAbsolute; its correlation: Stored), on the file's groups. A file
  // that changed since it was read ends the command as a damaged one does.
  virtual Matrix read(const Case& c, Quantity q) const = 0;
};

struct Reaction {
  int MAT = 0, MT = 0;
  auto operator<=>(const Reaction&) const = default;
};

struct CovarianceFile {
  std::string path;  // as the user named it
  FileKind kind = FileKind::Boxer;
  // What the file itself says it stores, in a few words ("relative
  // covariances", "correlations", "MODE 2: deviations and correlations").
  std::string holds;
  std::string title;                // the file's title, trimmed; may be empty
  std::vector<Material> materials;  // in the order the file first names them
  std::vector<double> boundaries;   // eV, increasing; groups() + 1 values
  std::vector<CrossSections> cross_sections;
  // The reactions in the order of the file's own list of them (COVERX: its
  // 5D record), which a covregrid run that takes them from the file follows;
  // empty for a file without such a list.
  std::vector<Reaction> listed;
  std::vector<Case> cases;
  std::vector<std::string> notes;  // what a reader of the file should know
  // Where the matrices of cases read without them are; none when every case
  // is in memory (a file made by a command, or loaded whole).
  std::shared_ptr<const StoredMatrices> stored;

  int groups() const { return boundaries.empty() ? 0 : static_cast<int>(boundaries.size()) - 1; }
  const Material* material(int MAT) const;
  const CrossSections* cross_section(int MAT, int MT) const;
};

// Fills what a case lacks from what the file holds, in this order: the
// deviations (the case's own diagonal for a self-covariance or a case of
// unknown reactions, otherwise the self-covariance of that reaction in the
// file), then the covariance from the correlation, then the correlation from
// the covariance. Stored quantities are never changed. The origins of every
// case are set; the matrices are derived for the cases in memory (the others
// get theirs in loaded()).
void complete(CovarianceFile& file);

// The case with its matrices in memory: those the file stores (read when the
// case has them not) and those derived from them, as complete() derives them.
// Only the matrices of `which` are made (none: both).
Case loaded(const CovarianceFile& file, const Case& c);
Case loaded(const CovarianceFile& file, const Case& c, Quantity which);
// Every case of the file in memory; the file then needs no stored matrices.
void load_cases(CovarianceFile& file);
// The case itself where it is in memory, else its loaded copy, which `held`
// keeps: for a pass over the cases of a file, in memory or not.
const Case& with_matrices(const CovarianceFile& file, const Case& c, std::optional<Case>& held,
                          std::optional<Quantity> which = std::nullopt);

// The MAT and MT numbers a command was given (--mat, --mt); empty: all.
struct Selection {
  std::vector<int> mats;
  std::vector<int> mts;
  bool empty() const { return mats.empty() && mts.empty(); }
  // Both reactions of the case are selected. A case of unknown reactions is
  // selected only when the selection is empty.
  bool selects(const Case& c) const;
  bool selects(int MAT, int MT) const;
};

// Keeps the cases, cross sections and materials that the selection names.
void select(CovarianceFile& file, const Selection& selection);

// The reactions of the cases, each once: those of the file's list in its
// order, then the others in the order in which the cases first name them (a
// case's row reaction before its column reaction).
std::vector<Reaction> reactions(const CovarianceFile& file);
// The deviations of each reaction of the list: those of its self-covariance
// case, else of the first case that has them for that reaction; null when no
// case has them.
std::vector<const Deviations*> deviations_of(const CovarianceFile& file,
                                             const std::vector<Reaction>& list);
// The same for one reaction (a pass over the cases for each call).
const Deviations* deviations_of(const CovarianceFile& file, Reaction r);
// The cases whose row reaction is each reaction of the list, in file order.
std::vector<std::vector<const Case*>> cases_by_row(const CovarianceFile& file,
                                                   const std::vector<Reaction>& list);

// Where the file holds a value that is not a finite number ("case 3,
// covariance"), which no text form can write; empty when every value is
// finite. A case not in memory is loaded for the look, one at a time.
std::string first_non_finite(const CovarianceFile& file);

// Whether the matrix equals its transpose exactly.
bool symmetric(const Matrix& m);
// The largest magnitude of an element; 0 for an empty matrix.
double largest_magnitude(const Matrix& m);
// Every element is 0.
bool null_matrix(const Matrix& m);

// The correlation of an n x n covariance given row by row, with the
// deviations of its rows and of its columns, into `correlation` (n x n):
// 0 where a deviation is 0.
void correlation_of(std::span<const double> covariance, std::span<const double> row,
                    std::span<const double> column, std::span<double> correlation);

}  // namespace cov::tool
