// covtool export: every case of the model as one file per quantity (the
// relative standard deviations of the row and the column reaction, the
// relative covariance matrix, the correlation matrix), the group boundaries,
// and an index of the cases that says where each quantity came from.
#pragma once

#include <span>
#include <string>

#include "tool/model.hpp"

namespace cov::tool {

enum class ExportFormat { Npy, Csv };

// Writes into `folder` (made when missing): groups.npy (or .csv), the files
// of every case, and index.csv last. A quantity that is Absent has no file.
void export_file(const CovarianceFile& file, const std::string& folder, ExportFormat format);

// The name of a case's file of one quantity ("relcov", "corr", "rowstd",
// "colstd"): case<N>_<MAT>_<MT>_<MAT1>_<MT1>_<what>.<ext>, or case<N>_<what>.<ext>
// for a case of unknown reactions.
std::string case_file_name(const Case& c, std::string_view what, ExportFormat format);

// A CSV text: one header line, then the values, one row of the matrix (or one
// value of a vector) per line, each the shortest decimal that reads back as
// it (as a 4-byte real when it is one).
std::string csv_vector(std::string_view header, std::span<const double> values);
std::string csv_matrix(const Matrix& m);
// One value as csv_vector writes it.
std::string csv_number(double v);

// ".npy" or ".csv".
std::string extension(ExportFormat format);
// The file of a vector: .npy, or CSV under its one-line header.
std::string vector_bytes(std::string_view header, std::span<const double> values,
                         ExportFormat format);

}  // namespace cov::tool
