// Reading a covariance file of any kind that covtool knows into the model:
// the kind is recognised from the content, never from the name.
#pragma once

#include <optional>
#include <string>

#include "tool/model.hpp"

namespace cov::tool {

struct ReadOptions {
  // An ENDF-6 tape of absolute covariances (the ERRORR option for them):
  // made relative with the tape's group cross sections.
  bool absolute = false;
  // An ENDF-6 tape of correlations (covregrid's MODE 4): nothing in a tape
  // tells them from relative covariances.
  bool correlation = false;
  // The case file of a library; empty: the library's name with ".cases".
  std::string cases_path;
};

// The cases whose matrices a command is going to ask for: the reading keeps
// what it reads of theirs in memory, in the compact form it reads it in (the
// rows of an ENDF-6 subsection, the 4-byte reals of the other kinds), within
// kKeptBytes for the file; every other matrix is read again from the file
// when asked for. `none`: nothing is kept.
struct Kept {
  Selection cases;
  bool none = false;
  bool keeps(const Case& c) const { return !none && cases.selects(c); }
  bool keeps(int MAT, int MT, int MAT1, int MT1) const {
    return !none && cases.selects(MAT, MT) && cases.selects(MAT1, MT1);
  }
};
inline constexpr std::size_t kKeptBytes = std::size_t{24} << 20;

// The kind of the file from its first bytes; empty when it is of no kind
// covtool knows. A file that cannot be opened ends the command.
std::optional<FileKind> recognise(const std::string& path);

// Recognises and reads the file whole, and completes every case (model.hpp).
// A file of no known kind, or a damaged one, ends the command with one line
// naming the file, the record and what was expected (status 2); so do
// options that exclude each other (a usage error).
CovarianceFile read_covariance_file(const std::string& path, const ReadOptions& options = {});

// The ZA that the ENDF-6 numbering gives for a MAT number, as covregrid
// derives it for a material its deck names by MAT; 0 for a number outside
// the numbering.
double ZA_by_rule(int MAT);

// The same with the cases' matrices left where `kept` says (model.hpp:
// loaded() brings a case's matrices), and only the cases that `selection`
// keeps (select()); the whole file is read and checked all the same. A
// selected case is completed as it is in the whole file: the
// self-covariances its deviations come from are selected with it.
// `in_file`, when given, gets the number of cases of the whole file.
CovarianceFile read_covariance_index(const std::string& path, const ReadOptions& options,
                                     const Kept& kept, const Selection& selection = {},
                                     std::size_t* in_file = nullptr);

// The readers of the single kinds, without completing the cases.
CovarianceFile read_boxer(const std::string& path, const Kept& kept = {});
CovarianceFile read_coverx(const std::string& path, bool binary, const Kept& kept = {});
CovarianceFile read_library(const std::string& path, const std::string& cases_path,
                            const Kept& kept = {});
// --absolute needs the MF3 cross sections of the cases that `selection` keeps.
CovarianceFile read_tape(const std::string& path, const ReadOptions& options, const Kept& kept = {},
                         const Selection& selection = {});
CovarianceFile read_hdf5(const std::string& path);

}  // namespace cov::tool
