#include "tool/export.hpp"

#include <charconv>

#include "tool/npy.hpp"
#include "tool/output_file.hpp"

namespace cov::tool {

namespace {

// The shortest decimal that reads back as the value; for a value that is a
// 4-byte real (what BOXER, COVERX and libraries hold), the shortest that
// reads back as that real: 1e-05, not 9.999999747378752e-06.
void append_number(std::string& out, double v) {
  char buf[32];
  const float single = static_cast<float>(v);
  auto r = static_cast<double>(single) == v ? std::to_chars(buf, buf + sizeof buf, single)
                                            : std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

std::string matrix_bytes(const Matrix& m, ExportFormat format) {
  const auto n = static_cast<std::size_t>(m.n);
  if (format == ExportFormat::Npy) return npy_bytes(m.values, {n, n});
  return csv_matrix(m);
}

}  // namespace

std::string extension(ExportFormat format) { return format == ExportFormat::Npy ? ".npy" : ".csv"; }

std::string vector_bytes(std::string_view header, std::span<const double> v, ExportFormat format) {
  if (format == ExportFormat::Npy) return npy_bytes(v, {v.size()});
  return csv_vector(header, v);
}

std::string csv_number(double v) {
  std::string out;
  append_number(out, v);
  return out;
}

std::string csv_vector(std::string_view header, std::span<const double> values) {
  std::string out(header);
  out += '\n';
  for (double v : values) {
    append_number(out, v);
    out += '\n';
  }
  return out;
}

std::string csv_matrix(const Matrix& m) {
  std::string out;
  for (int j = 1; j <= m.n; ++j) {
    if (j > 1) out += ',';
    out += std::to_string(j);
  }
  out += '\n';
  for (int i = 0; i < m.n; ++i) {
    for (int j = 0; j < m.n; ++j) {
      if (j > 0) out += ',';
      append_number(out, m.at(i, j));
    }
    out += '\n';
  }
  return out;
}

std::string case_file_name(const Case& c, std::string_view what, ExportFormat format) {
  std::string name = "case" + std::to_string(c.number) + "_";
  if (c.identified) {
    for (int v : {c.MAT, c.MT, c.MAT1, c.MT1}) name += std::to_string(v) + "_";
  }
  return name + std::string(what) + extension(format);
}

void export_file(const CovarianceFile& file, const std::string& folder, ExportFormat format) {
  make_folder(folder);
  OutputFiles out;
  auto put = [&](const std::string& name, const std::string& bytes) {
    out.add(folder + "/" + name, bytes);
  };
  put("groups" + extension(format), vector_bytes("energy_eV", file.boundaries, format));

  std::string index =
      "case,MAT,MT,MAT1,MT1,row_std,row_std_from,column_std,column_std_from,relcov,relcov_from,"
      "corr,corr_from\n";
  for (const Case& each : file.cases) {
    const Case c = loaded(file, each);
    index += std::to_string(c.number);
    for (int v : {c.MAT, c.MT, c.MAT1, c.MT1}) index += "," + std::to_string(v);
    auto entry = [&](Origin origin, std::string_view what, const auto& bytes_of) {
      std::string name;
      if (origin != Origin::Absent) {
        name = case_file_name(c, what, format);
        put(name, bytes_of());
      }
      index += "," + name + "," + std::string(origin_name(origin));
    };
    entry(c.row.origin, "rowstd",
          [&] { return vector_bytes("relative_std", c.row.values, format); });
    entry(c.column.origin, "colstd",
          [&] { return vector_bytes("relative_std", c.column.values, format); });
    entry(c.covariance_origin, "relcov", [&] { return matrix_bytes(c.covariance, format); });
    entry(c.correlation_origin, "corr", [&] { return matrix_bytes(c.correlation, format); });
    index += '\n';
  }
  put("index.csv", index);
  out.commit();
}

}  // namespace cov::tool
