#include "tool/export.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <deque>
#include <future>
#include <optional>

#include "probe/workers.hpp"
#include "tool/joint_cases.hpp"
#include "tool/npy.hpp"

namespace cov::tool {

namespace {

// Room for one value: a sign, 17 digits, a point and an exponent.
constexpr std::size_t kNumberRoom = 32;

// The shortest decimal that reads back as the value; for a value that is a
// 4-byte real (what BOXER, COVERX and libraries hold), the shortest that
// reads back as that real: 1e-05, not 9.999999747378752e-06.
char* put_number(char* at, double v) {
  // Zeros, most values of most files, at once.
  if (v == 0) {
    if (std::signbit(v)) *at++ = '-';
    *at++ = '0';
    return at;
  }
  const float single = static_cast<float>(v);
  return static_cast<double>(single) == v ? std::to_chars(at, at + kNumberRoom, single).ptr
                                          : std::to_chars(at, at + kNumberRoom, v).ptr;
}

void append_number(std::string& out, double v) {
  char buf[kNumberRoom];
  out.append(buf, put_number(buf, v));
}

// The rows of a matrix after its header, appended to `out`.
void append_rows(std::string& out, std::span<const double> values, std::size_t rows,
                 std::size_t columns) {
  out.reserve(out.size() + values.size() * 16 + rows);
  char buf[kNumberRoom + 1];
  for (std::size_t i = 0; i < rows; ++i) {
    for (std::size_t j = 0; j < columns; ++j) {
      char* at = buf;
      if (j > 0) *at++ = ',';
      at = put_number(at, values[i * columns + j]);
      out.append(buf, at);
    }
    out += '\n';
  }
}

std::string column_header(std::size_t columns) {
  std::string out;
  for (std::size_t j = 1; j <= columns; ++j) {
    if (j > 1) out += ',';
    out += std::to_string(j);
  }
  return out + '\n';
}

std::string reaction_stem(std::string_view what, Reaction r) {
  return std::string(what) + std::to_string(r.MAT) + "_" + std::to_string(r.MT);
}

bool starts_with(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// Writes the vectors and matrices of the export in its format.
class Files {
 public:
  Files(OutputFolder& out, ExportFormat format) : out_(out), format_(format) {}

  std::string vector(const std::string& stem, std::string_view header,
                     std::span<const double> values) {
    const std::string name = stem + extension(format_);
    if (format_ == ExportFormat::Npy) {
      const std::string head = npy_header({values.size()});
      out_.write(name, {std::span<const char>(head), npy_data(values, scratch_)});
    } else {
      out_.write(name, csv_vector(header, values));
    }
    return name;
  }

  std::string matrix(const std::string& stem, std::span<const double> values, std::size_t rows,
                     std::size_t columns) {
    const std::string name = stem + extension(format_);
    if (format_ == ExportFormat::Npy) {
      const std::string head = npy_header({rows, columns});
      out_.write_with_holes(name, head, npy_data(values, scratch_));
    } else {
      text_ = column_header(columns);
      append_rows(text_, values, rows, columns);
      out_.write(name, text_);
    }
    return name;
  }

  void text(const std::string& name, const std::string& bytes) { out_.write(name, bytes); }

  ExportFormat format() const { return format_; }

 private:
  OutputFolder& out_;
  ExportFormat format_;
  std::vector<char> scratch_;
  std::string text_;
};

// The reactions of the cases that name theirs, then those of which the file
// holds only cross sections, each once.
std::vector<Reaction> known_reactions(const CovarianceFile& file) {
  std::vector<Reaction> known;
  for (const Reaction& r : reactions(file)) {
    const bool named = std::any_of(file.cases.begin(), file.cases.end(), [&](const Case& c) {
      return c.identified && (Reaction{c.MAT, c.MT} == r || Reaction{c.MAT1, c.MT1} == r);
    });
    if (named) known.push_back(r);
  }
  for (const CrossSections& x : file.cross_sections) {
    const Reaction r{x.MAT, x.MT};
    if (std::find(known.begin(), known.end(), r) == known.end()) known.push_back(r);
  }
  return known;
}

// What a reaction's files are: its deviations and cross sections.
struct ReactionFiles {
  Reaction reaction;
  const Deviations* deviations = nullptr;
  std::string std, xs;  // file names; empty when none
};

std::vector<ReactionFiles> write_reactions(const CovarianceFile& file, Files& files) {
  const std::vector<Reaction> known = known_reactions(file);
  const std::vector<const Deviations*> deviations = deviations_of(file, known);
  std::vector<ReactionFiles> out;
  std::string csv = "MAT,MT,std,std_from,xs\n";
  for (std::size_t k = 0; k < known.size(); ++k) {
    ReactionFiles& r = out.emplace_back();
    r.reaction = known[k];
    r.deviations = deviations[k];
    if (r.deviations) {
      r.std = files.vector(reaction_stem("std_", r.reaction), "relative_std", r.deviations->values);
    }
    if (const CrossSections* x = file.cross_section(r.reaction.MAT, r.reaction.MT)) {
      r.xs = files.vector(reaction_stem("xs_", r.reaction), "cross_section_b", x->values);
    }
    csv += std::to_string(r.reaction.MAT) + "," + std::to_string(r.reaction.MT) + "," + r.std +
           "," + std::string(origin_name(r.deviations ? r.deviations->origin : Origin::Absent)) +
           "," + r.xs + "\n";
  }
  files.text("reactions.csv", csv);
  return out;
}

std::string stem_of(const Case& c, std::string_view what, ExportFormat format) {
  const std::string name = case_file_name(c, what, format);
  return name.substr(0, name.size() - extension(format).size());
}

// The index entry of a case's deviations of one side: the file of its
// reaction where they are that reaction's, else a file of the case's own.
std::string deviations_entry(const Case& c, const Deviations& d, Reaction r, std::string_view what,
                             const std::vector<ReactionFiles>& reactions, Files& files,
                             ExportFormat format) {
  std::string name;
  if (d.origin != Origin::Absent) {
    const auto of = std::find_if(reactions.begin(), reactions.end(),
                                 [&](const ReactionFiles& f) { return f.reaction == r; });
    if (c.identified && of != reactions.end() && of->deviations &&
        of->deviations->values == d.values) {
      name = of->std;
    } else {
      name = files.vector(stem_of(c, what, format), "relative_std", d.values);
    }
  }
  return "," + name + "," + std::string(origin_name(d.origin));
}

// Each material's joint matrix, its correlation and deviations, and its rows.
void write_assembled(const CovarianceFile& file, Files& files) {
  for (int MAT : joint_materials(file)) {
    const JointOfFile j = joint_of(file, MAT);
    for (const std::string& note : j.notes) {
      std::fprintf(stderr, "covtool export: MAT %d, %s\n", MAT, note.c_str());
    }
    const joint::JointMatrix& m = j.matrix;
    const auto n = static_cast<std::size_t>(m.order());
    if (n == 0 || m.reactions.empty()) continue;
    // The joint matrix is symmetric: its values column by column are its rows.
    const std::span<const double> covariance = m.covariance.values();
    std::vector<double> deviations(n), correlation(n * n);
    for (std::size_t i = 0; i < n; ++i)
      deviations[i] = std::sqrt(std::max(covariance[i * n + i], 0.0));
    correlation_of(covariance, deviations, deviations, correlation);
    const std::string stem = "joint_" + std::to_string(MAT) + "_";
    files.matrix(stem + "relcov", covariance, n, n);
    files.matrix(stem + "corr", correlation, n, n);
    files.vector(stem + "std", "relative_std", deviations);
    files.text(stem + "rows.csv", joint_rows_csv(file, m));
  }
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
  append_rows(out, values, values.size(), 1);
  return out;
}

std::string csv_matrix(std::span<const double> values, std::size_t rows, std::size_t columns) {
  std::string out = column_header(columns);
  append_rows(out, values, rows, columns);
  return out;
}

std::string csv_matrix(const Matrix& m) {
  const auto n = static_cast<std::size_t>(m.n);
  return csv_matrix(m.values, n, n);
}

std::string case_file_name(const Case& c, std::string_view what, ExportFormat format) {
  std::string name = "case" + std::to_string(c.number) + "_";
  if (c.identified) {
    for (int v : {c.MAT, c.MT, c.MAT1, c.MT1}) name += std::to_string(v) + "_";
  }
  return name + std::string(what) + extension(format);
}

OutputFolder::Earlier earlier_export() {
  OutputFolder::Earlier e;
  e.file = [](std::string_view name) {
    if (name == "index.csv" || name == "reactions.csv" || name == "response.csv") return true;
    const bool data = name.ends_with(".npy") || name.ends_with(".csv");
    for (std::string_view stem : {"groups.", "case", "std_", "xs_", "joint_", "profile"}) {
      if (data && starts_with(name, stem)) return true;
    }
    return false;
  };
  e.index = [](std::string_view first) {
    // This layout and later ones; the first layout (its header); the export
    // of a sensitivity data file.
    return starts_with(first, "covtool-export,") ||
           starts_with(first, "case,MAT,MT,MAT1,MT1,row_std,") ||
           starts_with(first, "profile,nuclide,");
  };
  return e;
}

namespace {

// A case made ready to be written: in memory, and for CSV its matrices as
// text (the matrices then dropped).
struct Prepared {
  Case c;
  std::string covariance, correlation;
};

Prepared prepare(const CovarianceFile& file, const Case& each, ExportFormat format) {
  Prepared p{loaded(file, each), {}, {}};
  if (format == ExportFormat::Csv) {
    const auto n = static_cast<std::size_t>(file.groups());
    if (!p.c.covariance.empty()) p.covariance = csv_matrix(p.c.covariance.values, n, n);
    if (!p.c.correlation.empty()) p.correlation = csv_matrix(p.c.correlation.values, n, n);
    p.c.covariance = Matrix();
    p.c.correlation = Matrix();
  }
  return p;
}

// The cases in memory at once: at most this many bytes of them, and at
// least one.
constexpr std::size_t kCasesInFlight = std::size_t{16} << 20;

}  // namespace

void export_file(const CovarianceFile& file, const std::string& folder,
                 const ExportOptions& options) {
  const ExportFormat format = options.format;
  OutputFolder out(folder, earlier_export());
  Files files(out, format);
  files.vector("groups", "energy_eV", file.boundaries);
  const std::vector<ReactionFiles> reactions = write_reactions(file, files);

  // Cases are prepared by the workers a few ahead, and written in order.
  // The .npy files take the matrices as they are: one worker reading ahead
  // of the writing is as fast as more, which only hold more cases.
  const auto G = static_cast<std::size_t>(file.groups());
  const int jobs = format == ExportFormat::Csv ? std::max(options.jobs, 1) : 1;
  const std::size_t case_bytes = (format == ExportFormat::Csv ? 64 : 16) * G * G;
  const std::size_t ahead =
      std::min(2 * static_cast<std::size_t>(jobs),
               std::max<std::size_t>(1, kCasesInFlight / std::max<std::size_t>(case_bytes, 1)));
  probe::Workers workers(std::clamp(jobs, 1, static_cast<int>(ahead)));
  std::deque<std::future<Prepared>> preparing;
  std::size_t next = 0;
  auto submit_until = [&](std::size_t end) {
    for (; next < std::min(end, file.cases.size()); ++next) {
      const Case& each = file.cases[next];
      preparing.push_back(
          workers.submit([&file, &each, format] { return prepare(file, each, format); }));
    }
  };
  submit_until(ahead);

  std::string index = std::string(kExportLayout) +
                      "\ncase,MAT,MT,MAT1,MT1,row_std,row_std_from,column_std,column_std_from,"
                      "relcov,relcov_from,corr,corr_from\n";
  for (std::size_t k = 0; k < file.cases.size(); ++k) {
    const Prepared p = preparing.front().get();
    preparing.pop_front();
    submit_until(k + 1 + ahead);
    const Case& c = p.c;
    index += std::to_string(c.number);
    for (int v : {c.MAT, c.MT, c.MAT1, c.MT1}) index += "," + std::to_string(v);
    index += deviations_entry(c, c.row, {c.MAT, c.MT}, "rowstd", reactions, files, format);
    index += deviations_entry(c, c.column, {c.MAT1, c.MT1}, "colstd", reactions, files, format);
    auto entry = [&](Origin origin, std::string_view what, const Matrix& m,
                     const std::string& text) {
      std::string name;
      if (origin != Origin::Absent && format == ExportFormat::Csv) {
        name = case_file_name(c, what, format);
        files.text(name, text);
      } else if (origin != Origin::Absent) {
        name = files.matrix(stem_of(c, what, format), m.values, G, G);
      }
      index += "," + name + "," + std::string(origin_name(origin));
    };
    entry(c.covariance_origin, "relcov", c.covariance, p.covariance);
    entry(c.correlation_origin, "corr", c.correlation, p.correlation);
    index += '\n';
  }
  if (options.assembled) write_assembled(file, files);
  files.text("index.csv", index);
  out.commit();
}

}  // namespace cov::tool
