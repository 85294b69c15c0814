// What a covariance file is, from its first bytes: the one recogniser of the
// kinds of file the tools read and write. covtool chooses its reader by it;
// covregrid and covprobe add a line to a stop on the first records of
// "cova.lib" when the file is of another kind than IBOX reads.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/stop.hpp"

namespace cov::formats {

enum class FileKind {
  Boxer,         // BOXER text
  CoverxText,    // COVERX text
  CoverxBinary,  // COVERX binary records
  Library,       // covregrid's binary library (MODE 0, 1 or 2)
  EndfTape,      // ENDF-6 group-wise covariance tape (covregrid MODE 3/4, ERRORR)
  Sdf,           // sensitivity data file (SDF): profiles, not covariances
  Hdf5,          // covtool's HDF5 covariance file (formats/hdf5/layout.hpp)
};

// "BOXER", "COVERX text", "COVERX binary", "covregrid library", "ENDF-6 tape",
// "SDF", "HDF5".
std::string_view kind_name(FileKind kind);

// The first bytes that recognise() looks at.
inline constexpr std::size_t kHeadBytes = 4096;

// The kind of a file from its first bytes (up to kHeadBytes of them), or
// none of these:
//   COVERX binary  a first record (a 4-byte length of at least 11) whose data
//                  begins with the 0V label " 0V COVERX " (or in lower case);
//   library        a first record of 80 bytes, then a record of IGM and the
//                  2 (IGM + 1) boundaries and lethargies;
//   COVERX text    a first line that begins with the 0V label;
//   ENDF-6 tape    a first or second line of MF 1, MT 451 in columns 71-75;
//   SDF            a second line of the group count and the text
//                  " number of neutron groups" (formats/sdf.hpp);
//   HDF5           the 8-byte HDF5 signature at offset 0, 512, 1024 or 2048
//                  (after a user block);
//   BOXER          a first line that is a header card the reader takes: a
//                  digit in column 1, only digits, blanks and minus signs in
//                  columns 37-80 and blanks after them, and the value and
//                  control layout codes of a box. A card cut short is read as
//                  if blanks filled it to column 80, as the reader does.
std::optional<FileKind> recognise(std::string_view head);

// The first kHeadBytes of the file; none when it cannot be opened (errno
// says why).
std::optional<std::string> file_head(const std::string& path);

// Which IBOX values a program reads: covregrid 0, 1 and -1; covprobe 0 and 1.
enum class Readers { Regrid, Probe };

// When the file at `path` is of another kind than IBOX reads, adds to `s` the
// line "cova.lib looks like a BOXER file; IBOX = 1 reads COVERX text", then
// the IBOX that reads what it is, when the program has one, or else the
// covtool command that converts it to what IBOX reads; an empty file is
// named as one. `name` is what the line calls the file.
void hint_file_kind(Stop& s, const std::string& path, const std::string& name, int IBOX,
                    Readers program);

}  // namespace cov::formats
