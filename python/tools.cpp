// covtools.groups, regrid, check, sample and write: covtool's commands on
// the model, by the same code (structures/, tool/regrid_cases, the joint
// check of tool/joint_check, the writers of tool/).
#include <pybind11/stl.h>

#include "python/errors.hpp"
#include "python/model.hpp"
#include "runtime/program.hpp"
#include "structures/boundary_file.hpp"
#include "structures/choice.hpp"
#include "structures/library.hpp"
#include "tool/check_report.hpp"
#include "tool/commands/commands.hpp"
#include "tool/commands/joint_input.hpp"
#include "tool/export.hpp"
#include "tool/joint_sampling.hpp"
#include "tool/npy.hpp"
#include "tool/regrid_cases.hpp"

namespace cov::python {

namespace {

using tool::CovarianceFile;

// Goes through Python's str(), so an object that is not a string is converted rather than refused:
// 5 becomes "5" and then fails the caller's comparison with its accepted words.
std::string text_of(const py::object& o) { return py::str(o).cast<std::string>(); }

// A name or a path, or the boundaries themselves (checked as a boundary file
// is: increasing, finite, above 0, at least 2).
structures::ChosenStructure structure_of(const py::object& groups) {
  // Names and paths are told apart first, so that a string never reaches the array conversion
  // below.
  if (is_path(groups)) {
    const std::string name = path_text(groups);
    // A name is an argument; a file of boundaries is a file.
    const bool is_path = name.find_first_of("/.") != std::string::npos;
    // The slash or dot decides only how a stop is reported, not how the name is looked up:
    // "ECCO-33" counts as an argument, "mine.txt" and "./mine" as files.
    return guarded(
        name, [&] { return structures::choose_structure(name); },
        is_path ? Stops::AsCovtool : Stops::Arguments);
  }
  // Lists, integer arrays and strided views such as f.groups[::2] are converted to one contiguous
  // run of doubles, which the pointer range copied below relies on.
  const py::array_t<double, py::array::c_style | py::array::forcecast> values(groups);
  // A single number has 0 dimensions and a table 2, and both are refused here. An empty list has 1
  // and goes on to the checks of read_boundaries.
  if (values.ndim() != 1)
    throw py::value_error("groups: a name, a path or boundaries (eV) expected");
  const std::vector<double> given(values.data(), values.data() + values.size());
  structures::ChosenStructure s;
  s.name = "the boundaries given";
  s.source = s.name;
  // The numbers are packed as the bytes of an .npy file so that read_boundaries applies the same
  // checks as to a real file. No file is involved, so a stop counts as a bad argument.
  s.boundaries = guarded(
      "groups",
      [&] { return structures::read_boundaries(tool::npy_bytes(given, {given.size()}), "groups"); },
      Stops::Arguments);
  return s;
}

// The selected cases of the file with their matrices in memory, as
// covtool check, sample and regrid read a file (runs with the interpreter's
// lock let go).
CovarianceFile in_memory(const CovarianceFile& file, const tool::Selection& selection) {
  // Selecting and loading change the cases, so both work on a copy; the caller's File, which
  // Python may still hold, keeps its own list.
  CovarianceFile whole = file;
  // An empty selection means every case, not none. A file without cases therefore passes through
  // here, and a caller that cannot work with one must test for it.
  if (!selection.empty()) {
    // Selection comes before load_cases so that matrices are loaded only for the cases that
    // remain.
    tool::select(whole, selection);
    if (whole.cases.empty()) {
      stop(file.path + ": no case of the materials and reactions selected (mat, mt)");
    }
  }
  tool::load_cases(whole);
  return whole;
}

// The signature lines at the head of these texts are written by hand and repeat the defaults given
// to m.def in add_tools; change both together.
const char* const kGroupsDoc = R"(groups(name=None)

The boundaries of a named group structure (eV, increasing), as covtool
groups NAME writes them: NJOY2016's 33 (as ERRORR's ign makes them),
OpenMC's 23 and covregrid's own 175 groups. Names are matched without regard
to case, with "-", "_" and blanks alike ("vitamin-j-175", "XMAS_172").
Without a name, every structure: a list of (name, groups, source).
An unknown name raises ValueError naming the three closest.)";

const char* const kRegridDoc = R"(regrid(file, groups, lowest=None, weight=None, flux=None) -> File

Every case of `file` (a File, or a path read as read() reads it) that has a
covariance, onto `groups`: a structure's name, a file of boundaries, or the
boundaries themselves (eV, increasing), by covregrid's method (union grid,
lethargy-weighted collapse, its clipping), as covtool regrid does. `lowest`
replaces the lowest boundary (needed for a structure that starts at 0 eV);
`weight` is "lethargy" or "cross-section" (default: cross-section where the
file holds the cross sections of every reaction), `flux` the flux of
cross-section weights (as covtool regrid --flux). The notes of the
regridding are in the result's notes.)";

const char* const kCheckDoc = R"(check(file, mat=None, mt=None) -> dict

The joint check of every material of `file` (a File or a path; mat and mt
select cases as read() does), as covtool check --format json reports it:
order, inertia, extreme eigenvalues, the negative part, the round-off bound,
each negative eigenvalue (round-off or genuine, the reactions that carry
it), the verdict on every self-covariance. check(...)["materials"][0]
["semi_definite_within_rounding"] is what covtool check --strict tests.)";

const char* const kWriteDoc =
    R"(write(file, path, kind=None, digits=8, deflate=4, factor=None, repair=None)

Writes a File as covtool convert writes it, through a temporary file and a
rename: kind "boxer", "coverx", "coverx-binary", "endf", "hdf5", or "npy" /
"csv" (a folder, as covtool export writes it); by default from the ending of
`path` (.boxer, .coverx, .endf or .errorr, .h5 or .hdf5). digits: BOXER's
significant digits (3 to 8); deflate, factor ("cholesky" or "eigen") and
repair ("higham" or "clip"): those of an HDF5 file. Returns the reports of
the repairs made for the factors (none without).)";

const char* const kSampleDoc =
    R"(sample(file, n, seed, distribution="normal", lhs=False, repair=None, jobs=None, mat=None, mt=None) -> Samples

N correlated samples of relative perturbation factors from the joint matrix
of the selected cases of `file` (a File or a path), as covtool sample draws
them: Philox4x64-10 keyed by the seed and counted by sample and column (so
sample k is the same whatever n and jobs), normal factors 1 + F z or
lognormal factors with mean 1 and the matrix's covariance, Latin hypercube
sampling with lhs=True. An indefinite matrix is refused (ValueError) unless
repair= "higham" or "clip" names the repair.

Samples: values (n x rows), index (the rows, as JointMatrix.index), factor
(rows x rank), eigenvalues, record (covtool sample's sampling.json, a dict),
repairs (the reports of the repairs made).)";

// What sample() returns.
struct Samples {
  // values is an array of its own, while factor and eigenvalues are views into the prepared
  // samples, which they keep alive after sample() has returned.
  py::array values, index, factor, eigenvalues;
  py::object record;
  std::vector<std::string> repairs;
};

// Works in two guarded stages, preparing the joint matrix with its factor and then drawing. The
// numpy array is allocated between them, because creating Python objects needs the interpreter's
// lock.
Samples sample(const py::object& file_object, std::int64_t n, std::int64_t seed,
               const std::string& distribution, bool lhs, const py::object& repair,
               const py::object& jobs, const py::object& mat, const py::object& mt) {
  // The test for n < 1 comes first, so the cast to unsigned only sees positive numbers.
  if (n < 1 || static_cast<std::uint64_t>(n) > tool::kMostSampledValues) {
    throw py::value_error("n=" + std::to_string(n) + ": a whole number from 1 to " +
                          std::to_string(tool::kMostSampledValues) + " expected");
  }
  if (seed < 0)
    throw py::value_error("seed=" + std::to_string(seed) + ": a whole number from 0 expected");
  tool::SampleRequest request;
  request.samples = static_cast<std::uint64_t>(n);
  request.seed = static_cast<std::uint64_t>(seed);
  request.samples_word = "n=";
  // "normal" sets nothing and leaves the distribution the request starts with; any other word is
  // refused.
  if (distribution == "lognormal") {
    request.distribution = joint::Distribution::Lognormal;
  } else if (distribution != "normal") {
    throw py::value_error("distribution=\"" + distribution +
                          "\": \"normal\" or \"lognormal\" expected");
  }
  request.latin_hypercube = lhs;
  // None and the word "none" both leave the repair unset, in which case an indefinite matrix is
  // refused.
  if (!repair.is_none()) {
    const std::string r = text_of(repair);
    if (r == "higham") {
      request.repair = joint::RepairMethod::Higham;
    } else if (r == "clip") {
      request.repair = joint::RepairMethod::Clip;
    } else if (r != "none") {
      throw py::value_error("repair=\"" + r + "\": \"higham\", \"clip\" or None expected");
    }
  }
  // The number of jobs affects only how the work is shared out; the samples for a given seed stay
  // the same.
  request.jobs = jobs.is_none() ? usable_cores() : jobs.cast<int>();
  if (request.jobs < 1)
    throw py::value_error("jobs=" + std::to_string(request.jobs) + ": 1 or more expected");
  request.selection.mats = numbers(mat, "mat");
  request.selection.mts = numbers(mt, "mt");
  // The file comes after the checks of the arguments, so a wrong word is reported before a path is
  // read. The pointer keeps the File alive while the lock is let go.
  const FilePtr file = file_of(file_object);

  // The prepared samples are shared because the numpy views made below hold them as their owner.
  // The loaded copy of the file ends with this lambda.
  auto prepared = guarded(file->path, [&] {
    const CovarianceFile used = in_memory(*file, request.selection);
    tool::check_joint_input(used);
    return std::make_shared<tool::PreparedSamples>(tool::prepare_samples(used, request));
  });
  const auto rows = static_cast<py::ssize_t>(prepared->joint.matrix.order());
  Samples out;
  py::array_t<double> values({static_cast<py::ssize_t>(n), rows});
  // The pointer is taken while the lock is held; the drawing below writes through it without
  // touching a Python object.
  double* into = values.mutable_data();
  guarded(file->path, [&] {
    // Each call delivers whole samples from number first on, stored row by row: with 66 rows,
    // sample 100 starts at element 6600. Different samples land in separate parts of the array, so
    // the calls may come in any order.
    prepared->sampler->draw_all(n, request.jobs,
                                [&](std::int64_t first, std::span<const double> v) {
                                  std::copy(v.begin(), v.end(), into + first * rows);
                                });
  });
  out.values = values;
  out.index = joint_index(*file, prepared->joint.matrix);
  const auto rank = prepared->rank;
  // Row stride rank and column stride 1: element (i, j) lies at i * rank + j, so with rank 3
  // element (2, 1) is value 7 of factor_rows.
  out.factor = view(prepared, prepared->factor_rows, static_cast<std::size_t>(rows), rank, rank, 1);
  // A second extent of 0 makes the view one-dimensional.
  out.eigenvalues = view(prepared, prepared->decomposition.values,
                         prepared->decomposition.values.size(), 0, 1, 0);
  // The record is JSON text; Python's own parser turns it into the dict, which needs the lock and
  // so stays outside guarded.
  out.record = py::module_::import("json").attr("loads")(prepared->record);
  out.repairs = prepared->repairs;
  return out;
}

// Looks the word up in the table of written kinds. The message also names "npy" and "csv", which
// write() handles before it gets here.
tool::WrittenKind written_kind(const std::string& kind) {
  for (const auto& [word, k] : tool::kWrittenKinds)
    if (word == kind) return k;
  throw py::value_error("kind=\"" + kind +
                        "\": \"boxer\", \"coverx\", \"coverx-binary\", \"endf\", \"hdf5\", "
                        "\"npy\" or \"csv\" expected");
}

// Endings are compared exactly, case included, so "u238.H5" needs kind=. "u238.coverx.bin" does
// not end in ".coverx", so the order of the table does not matter. The folder kinds "npy" and
// "csv" are never derived from a path.
std::string kind_from_path(const std::string& path) {
  const std::pair<const char*, const char*> endings[] = {
      {".boxer", "boxer"},   {".coverx.bin", "coverx-binary"},
      {".coverx", "coverx"}, {".endf", "endf"},
      {".errorr", "endf"},   {".h5", "hdf5"},
      {".hdf5", "hdf5"}};
  for (const auto& [ending, kind] : endings)
    if (path.ends_with(ending)) return kind;
  throw py::value_error(path + ": kind= names what to write (its ending says nothing)");
}

// All options are checked before anything is written, including those that the chosen kind does
// not use: digits=2 is refused for an HDF5 file too.
std::vector<std::string> write(const py::object& file_object, const py::object& path_object,
                               const py::object& kind, int digits, int deflate,
                               const py::object& factor, const py::object& repair) {
  const FilePtr file = file_of(file_object);
  const std::string path = path_text(path_object);
  const std::string k = kind.is_none() ? kind_from_path(path) : text_of(kind);
  if (digits < 3 || digits > 8)
    throw py::value_error("digits=" + std::to_string(digits) + ": 3 to 8 expected");
  if (deflate < 0 || deflate > 9)
    throw py::value_error("deflate=" + std::to_string(deflate) + ": 0 to 9 expected");
  std::vector<std::string> repairs;
  tool::Hdf5Options hdf5;
  hdf5.deflate = deflate;
  // The writer adds its reports through this pointer, so repairs must outlive the call of
  // write_as.
  hdf5.repairs = &repairs;
  if (!factor.is_none()) {
    const std::string f = text_of(factor);
    if (f != "cholesky" && f != "eigen")
      throw py::value_error("factor=\"" + f + "\": \"cholesky\" or \"eigen\" expected");
    // The repair starts out unset and is filled in below only when one is named.
    hdf5.factor = tool::FactorRequest{
        f == "cholesky" ? tool::FactorMethod::Cholesky : tool::FactorMethod::Eigen, {}};
    if (!repair.is_none()) {
      const std::string r = text_of(repair);
      if (r != "higham" && r != "clip")
        throw py::value_error("repair=\"" + r + "\": \"higham\" or \"clip\" expected");
      hdf5.factor->repair = r == "higham" ? joint::RepairMethod::Higham : joint::RepairMethod::Clip;
    }
  } else if (!repair.is_none()) {
    // A repair without a factor would have no effect, so it is refused instead of being ignored.
    throw py::value_error("repair= names the repair of a matrix factored with factor=");
  }
  // These two kinds write a folder through export_file, which is given only the format. No factor
  // is made, so the list returned is empty.
  if (k == "npy" || k == "csv") {
    guarded(path, [&] {
      tool::ExportOptions exported;
      exported.format = k == "npy" ? tool::ExportFormat::Npy : tool::ExportFormat::Csv;
      tool::export_file(*file, path, exported);
    });
    return repairs;
  }
  const tool::WrittenKind to = written_kind(k);
  tool::BoxerOptions boxer;
  boxer.digits = digits;
  // Guarded under the output path, not the path of the file read, since this step is about what is
  // written.
  guarded(path, [&] { tool::write_as(*file, to, path, boxer, hdf5); });
  return repairs;
}

}  // namespace

void add_tools(py::module_& m) {
  m.def(
      "groups",
      [](const py::object& name) -> py::object {
        // Without a name the result is a list of tuples holding the number of groups; with one it
        // is the array of boundaries, one value longer than that number.
        if (name.is_none()) {
          py::list all;
          for (const structures::GroupStructure& s : structures::library()) {
            all.append(py::make_tuple(std::string(s.name), s.groups(), std::string(s.source)));
          }
          return all;
        }
        const std::string n = text_of(name);
        const structures::GroupStructure* s = guarded(
            n, [&] { return &structures::named(n); }, Stops::Arguments);
        // The view has no owner: it points straight into the structure library, whose tables must
        // therefore stay in place as long as Python can hold the array.
        return view({}, s->boundaries, s->boundaries.size(), 0, 1, 0);
      },
      py::arg("name") = py::none(), kGroupsDoc);

  m.def(
      "regrid",
      [](const py::object& file_object, const py::object& groups, std::optional<double> lowest,
         const py::object& weight, const py::object& flux) {
        const FilePtr file = file_of(file_object);
        // repr() needs the interpreter's lock, so the wording is made here, before the guarded
        // call that uses it.
        const tool::StructureWords words{"groups=" + py::repr(groups).cast<std::string>(),
                                         "lowest="};
        structures::ChosenStructure chosen = structure_of(groups);
        const structures::ChosenStructure s = guarded(
            file->path, [&] { return tool::regrid_structure(std::move(chosen), lowest, words); });
        tool::RegridOptions options;
        // Without weight= the option keeps its initial state, which leaves the choice to the
        // regridding.
        if (!weight.is_none()) {
          const std::string w = text_of(weight);
          if (w == "lethargy") {
            options.weight = tool::Weight::Lethargy;
          } else if (w == "cross-section") {
            options.weight = tool::Weight::CrossSection;
          } else {
            throw py::value_error("weight=\"" + w +
                                  "\": \"lethargy\" or \"cross-section\" expected");
          }
        }
        if (!flux.is_none()) options.flux = text_of(flux);
        return FileRef(guarded(file->path, [&] {
          // Tested here because in_memory, given the empty selection below, accepts a file without
          // cases.
          if (file->cases.empty()) stop(file->path + ": no covariance case to regrid");
          const CovarianceFile whole = in_memory(*file, {});
          tool::Regridded r = tool::regrid_cases(whole, s.boundaries, options);
          // The warnings follow the notes the regridded file already has, and must be added before
          // the file is moved into the result.
          for (std::string& w : r.warnings) r.file.notes.push_back(std::move(w));
          return std::make_shared<CovarianceFile>(std::move(r.file));
        }));
      },
      py::arg("file"), py::arg("groups"), py::arg("lowest") = py::none(),
      py::arg("weight") = py::none(), py::arg("flux") = py::none(), kRegridDoc);

  m.def(
      "check",
      [](const py::object& file_object, const py::object& mat, const py::object& mt) {
        const FilePtr file = file_of(file_object);
        tool::Selection selection;
        selection.mats = numbers(mat, "mat");
        selection.mts = numbers(mt, "mt");
        // Loading, checking and writing the report need no Python object, so they run together in
        // one guarded call that hands back plain text; the dict is made from it afterwards.
        const std::string text = guarded(file->path, [&] {
          const CovarianceFile checked = in_memory(*file, selection);
          tool::check_joint_input(checked);
          // Determined once and passed to both the checks and the report, so the two rest on the
          // same precision.
          const tool::StoredPrecision precision = tool::stored_precision(checked);
          return tool::json_report(checked, precision, tool::check_materials(checked, precision));
        });
        return py::module_::import("json").attr("loads")(text);
      },
      py::arg("file"), py::arg("mat") = py::none(), py::arg("mt") = py::none(), kCheckDoc);

  // Registered before sample() so that its signature can name the type. Read-only applies to the
  // attributes: they cannot be rebound, but the elements of values can still be changed.
  py::class_<Samples>(m, "Samples", "What covtools.sample returns (see its help).")
      .def_readonly("values", &Samples::values)
      .def_readonly("index", &Samples::index)
      .def_readonly("factor", &Samples::factor)
      .def_readonly("eigenvalues", &Samples::eigenvalues)
      .def_readonly("record", &Samples::record)
      .def_readonly("repairs", &Samples::repairs)
      .def("__repr__", [](const Samples& s) {
        return "<covtools.Samples " + std::to_string(s.values.shape(0)) + " x " +
               std::to_string(s.values.shape(1)) + ">";
      });
  // n and seed have no default, so a caller must choose the seed and can repeat the draw.
  m.def("sample", &sample, py::arg("file"), py::arg("n"), py::arg("seed"),
        py::arg("distribution") = "normal", py::arg("lhs") = false, py::arg("repair") = py::none(),
        py::arg("jobs") = py::none(), py::arg("mat") = py::none(), py::arg("mt") = py::none(),
        kSampleDoc);

  m.def("write", &write, py::arg("file"), py::arg("path"), py::arg("kind") = py::none(),
        py::arg("digits") = 8, py::arg("deflate") = 4, py::arg("factor") = py::none(),
        py::arg("repair") = py::none(), kWriteDoc);
}

}  // namespace cov::python
