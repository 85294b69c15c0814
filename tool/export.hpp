// covtool export: a file's cases as .npy or .csv files for Python, numpy
// and spreadsheets, in one folder written all or nothing (OutputFolder):
//
//   index.csv       its first line "covtool-export,2" (the layout), then one
//                   line per case: its reactions, and for each quantity the
//                   file that holds it and where the values came from
//   reactions.csv   one line per reaction: its deviations and cross sections
//   groups          the group boundaries, eV, increasing
//   std_<MAT>_<MT>  the relative standard deviations of a reaction, once
//   xs_<MAT>_<MT>   its group cross sections (barns), where the file has them
//   case<N>_<MAT>_<MT>_<MAT1>_<MT1>_relcov, _corr
//                   the relative covariance and the correlation of a case;
//                   case<N>_rowstd or _colstd where a case's deviations are
//                   not those of its reaction (a case of unknown reactions)
//   joint_<MAT>_relcov, _corr, _std, and joint_<MAT>_rows.csv (--assembled)
//                   the joint matrix of a material's reactions (reactions in
//                   MT order, groups in increasing energy within each), its
//                   correlation and deviations, and what each row is
//
// Vectors and matrices are in increasing energy: element (i, j) of a case is
// group i of the row reaction and group j of the column reaction. A quantity
// that is Absent has no file. The cases are read, written and dropped one at
// a time.
#pragma once

#include <span>
#include <string>

#include "tool/model.hpp"
#include "tool/output_file.hpp"

namespace cov::tool {

enum class ExportFormat { Npy, Csv };

struct ExportOptions {
  ExportFormat format = ExportFormat::Npy;
  // The joint matrix of each material besides the cases.
  bool assembled = false;
  // Threads that load the cases and write their CSV text, a few cases ahead
  // of the one written (the files are made in order by this thread); a .npy
  // export has one.
  int jobs = 1;
};

void export_file(const CovarianceFile& file, const std::string& folder,
                 const ExportOptions& options);

// The first line of index.csv of this layout.
inline constexpr std::string_view kExportLayout = "covtool-export,2";

// What the folder of an earlier covtool export (of covariances or of
// sensitivities, of this layout or an earlier one) holds, for OutputFolder.
OutputFolder::Earlier earlier_export();

// The name of a case's file of one quantity ("relcov", "corr", "rowstd",
// "colstd"): case<N>_<MAT>_<MT>_<MAT1>_<MT1>_<what>.<ext>, or case<N>_<what>.<ext>
// for a case of unknown reactions.
std::string case_file_name(const Case& c, std::string_view what, ExportFormat format);

// A CSV text: one header line, then the values, one row of the matrix (or one
// value of a vector) per line, each the shortest decimal that reads back as
// it (as a 4-byte real when it is one).
std::string csv_vector(std::string_view header, std::span<const double> values);
std::string csv_matrix(const Matrix& m);
// The same for a rows x columns matrix given row by row.
std::string csv_matrix(std::span<const double> values, std::size_t rows, std::size_t columns);
// One value as csv_vector writes it.
std::string csv_number(double v);

// ".npy" or ".csv".
std::string extension(ExportFormat format);
// The file of a vector: .npy, or CSV under its one-line header.
std::string vector_bytes(std::string_view header, std::span<const double> values,
                         ExportFormat format);

}  // namespace cov::tool
