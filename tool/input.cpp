/*
 * Turns a path into the covariance model by looking at the start of the file, not at its name, and
 * handing it to the reader of that kind. The index form then applies the selection and completes
 * the model; the full form adds the loading of the cases. Options that do not fit together, or do
 * not fit the kind, end in a usage error.
 */
#include "tool/input.hpp"

#include <cerrno>
#include <cstring>

#include "regrid/matass.hpp"
#include "runtime/output_target.hpp"
#include "runtime/stop.hpp"

namespace cov::tool {

std::optional<FileKind> recognise(const std::string& path) {
  const std::optional<std::string> head = formats::file_head(path);
  // No head means the file could not be read, and io_failure must not return, since head is
  // dereferenced below. A head of unknown kind is no failure here: the result is empty and the
  // caller decides.
  if (!head) {
    io_failure("cannot open " + path + ": " +
               (errno ? std::strerror(errno) : "not a readable file"));
  }
  return formats::recognise(*head);
}

CovarianceFile read_covariance_index(const std::string& path, const ReadOptions& options,
                                     const Kept& kept, const Selection& selection,
                                     std::size_t* in_file) {
  if (options.absolute && options.correlation) {
    usage_error("--absolute and --correlation: a tape holds one or the other");
  }
  // No output of the command may replace what it reads.
  note_input(path, path);
  std::optional<FileKind> kind = recognise(path);
  if (!kind) {
    io_failure(path +
               ", record 1: not a covariance file of a kind covtool reads (expected a BOXER "
               "header card, a COVERX 0V record in text or binary form, the title record "
               "of a covregrid library, an ENDF-6 MF1/MT451 line, or the HDF5 signature)");
  }
  CovarianceFile file;
  switch (*kind) {
    case FileKind::Boxer:
      file = read_boxer(path, kept);
      break;
    case FileKind::CoverxText:
      file = read_coverx(path, false, kept);
      break;
    case FileKind::CoverxBinary:
      file = read_coverx(path, true, kept);
      break;
    case FileKind::Library: {
      // The default name is worked out here for note_input, so that the cases file is protected
      // from being overwritten too; read_library gets the option as given, even when empty.
      const std::string cases = options.cases_path.empty() ? path + ".cases" : options.cases_path;
      note_input(cases, cases);
      file = read_library(path, options.cases_path, kept);
      break;
    }
    case FileKind::EndfTape:
      file = read_tape(path, options, kept, selection);
      break;
    case FileKind::Hdf5:
      if (options.absolute || options.correlation || !options.cases_path.empty()) {
        usage_error(path +
                    ": an HDF5 file says what it holds; --absolute, --correlation and "
                    "--cases are for ENDF-6 tapes and libraries");
      }
      file = read_hdf5(path);
      break;
    case FileKind::Sdf:
      io_failure(path +
                 ": a sensitivity data file (SDF), not a covariance file (covtool info, export "
                 "and sandwich read it)");
  }
  // Counted before select, so the caller learns how many cases were read and not how many were
  // chosen.
  if (in_file) *in_file = file.cases.size();
  if (!file.cases.empty()) select(file, selection);
  complete(file);
  return file;
}

double ZA_by_rule(int MAT) {
  const int Z = MAT / 100;
  // MAT / 100 is the atomic number: 9228 gives 92 and goes on to matass, and a result of IZ 92 and
  // IA 235 becomes 92235. Outside 1 to 103 the answer is 0, which the listing of materials takes
  // as no ZA.
  if (Z < 1 || Z > 103) return 0;
  int IZ = 0, IA = 0;
  regrid::matass(IZ, IA, 0, MAT);
  return 1000.0 * IZ + IA;
}

CovarianceFile read_covariance_file(const std::string& path, const ReadOptions& options) {
  CovarianceFile file = read_covariance_index(path, options, {});
  load_cases(file);
  return file;
}

}  // namespace cov::tool
