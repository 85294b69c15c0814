// covtools.read and the objects of a file: File, Material, Case and
// JointMatrix, views of covtool's model.
#include <pybind11/stl.h>

#include <filesystem>

#include "python/errors.hpp"
#include "python/model.hpp"
#include "tool/commands/commands.hpp"
#include "tool/joint_cases.hpp"

namespace cov::python {

namespace {

using tool::Case;
using tool::CovarianceFile;
using tool::Origin;

}  // namespace

// The order of the tests matters: a Python string is itself iterable, so it has to be recognised
// before the loop below, which would otherwise walk "51-77" character by character and refuse the
// first one. None gives an empty vector, the same value as a default Selection holds, which
// file_of() uses for the whole file.
std::vector<int> numbers(const py::object& given, const char* option) {
  if (given.is_none()) return {};
  if (py::isinstance<py::str>(given)) {
    // A parse failure comes back as text in the result, not as a Stop, so it is turned into a
    // ValueError here without raise_stop().
    tool::NumberLists parsed = tool::parse_numbers({given.cast<std::string>()}, option);
    if (!parsed.error.empty()) throw py::value_error(parsed.error);
    return parsed.numbers;
  }
  if (py::isinstance<py::int_>(given)) return {given.cast<int>()};
  std::vector<int> out;
  for (const py::handle item : given) {
    // Tested before the cast so that the message can name the option and show the item as Python
    // prints it: mat=[1, "2"] gives "mat: numbers expected, not '2'".
    if (!py::isinstance<py::int_>(item)) {
      throw py::value_error(std::string(option) + ": numbers expected, not " +
                            py::repr(item).cast<std::string>());
    }
    out.push_back(item.cast<int>());
  }
  return out;
}

namespace {

// Turns the Python arguments into plain C++ values while the interpreter's lock is held, since the
// reading itself runs without it. "relative" sets neither flag, just as None does, so at most one
// of absolute and correlation is set.
tool::ReadOptions read_options(const py::object& kind, const py::object& cases) {
  tool::ReadOptions o;
  if (!kind.is_none()) {
    const std::string k = kind.cast<std::string>();
    if (k == "absolute") {
      o.absolute = true;
    } else if (k == "correlation") {
      o.correlation = true;
    } else if (k != "relative") {
      throw py::value_error("kind=" + py::repr(kind).cast<std::string>() +
                            ": \"relative\", \"absolute\" or \"correlation\" expected (what an "
                            "ENDF-6 tape holds)");
    }
  }
  // py::str() is the equivalent of Python's str(o), so a pathlib.Path is taken here as well as a
  // string.
  if (!cases.is_none()) o.cases_path = py::str(cases).cast<std::string>();
  return o;
}

// The file, its cases selected, their matrices left to CaseCache.
FilePtr read_file(const std::string& path, const tool::Selection& selection,
                  const tool::ReadOptions& options) {
  // Checked ahead of guarded() so that a missing file becomes Python's own FileNotFoundError
  // instead of going through raise_stop(), which knows just FormatError and ValueError. The
  // interpreter's lock is still held at this point, as setting a Python error requires.
  if (!std::filesystem::exists(path)) {
    PyErr_SetString(PyExc_FileNotFoundError, ("no such file: " + path).c_str());
    throw py::error_already_set();
  }
  // The work runs without the interpreter's lock, so it must touch no Python object; path,
  // selection and options are already C++ values. Capturing them by reference is sound because
  // guarded() finishes the work before it returns.
  return guarded(path, [&] {
    tool::FileOptions o;
    o.path = path;
    o.selection = selection;
    o.read = options;
    return std::make_shared<CovarianceFile>(tool::load_index(o));
  });
}

std::string origin(Origin o) { return std::string(tool::origin_name(o)); }

// A matrix of the case, which the view keeps in memory.
py::object matrix_of(const CaseRef& r, tool::Matrix Case::*which) {
  // The view below gets this pointer as its owner, and the cache keeps just a weak one. While a
  // relcov array is alive, asking for corr therefore finds the same loaded Case; once the last
  // such array is gone, the next request loads the case again.
  const std::shared_ptr<const Case> c = r.cases->get(r.index);
  const tool::Matrix& m = (*c).*which;
  if (m.empty()) return py::none();
  const auto n = static_cast<std::size_t>(m.n);
  // Row-major steps: with n = 3, element (1, 2) lies at 1 * 3 + 2 * 1 = 5.
  return view(c, m.values, n, n, n, 1);
}

// Deviations are known without the matrices.
py::object deviations_of(const CaseRef& r, const tool::Deviations& d) {
  // The values lie in the file's index, so this neither loads the case nor takes the cache's lock,
  // and the whole file, not a loaded case, is the owner that the view keeps alive. The column
  // count 0 asks view() for a vector.
  if (d.origin == Origin::Absent) return py::none();
  return view(r.cases->file(), d.values, d.values.size(), 0, 1, 0);
}

// An unidentified case is named by its number alone, because its MAT and MT fields carry no
// reaction.
std::string case_name(const Case& c) {
  if (!c.identified) return "case " + std::to_string(c.number);
  return "case " + std::to_string(c.number) + ": MAT " + std::to_string(c.MAT) + " MT " +
         std::to_string(c.MT) + " with MAT " + std::to_string(c.MAT1) + " MT " +
         std::to_string(c.MT1);
}

// One row of a joint matrix: its reaction, its group (from 1, increasing
// energy) and the group's boundaries.
struct IndexRow {
  // The field names are repeated in the PYBIND11_NUMPY_DTYPE line of add_model() and become the
  // column names Python sees, so a field added or renamed here must be changed there too. The
  // fixed-width integers keep the column type the same on every platform.
  std::int32_t mat, mt, group;
  double lower_ev, upper_ev;
};

}  // namespace

// Fills a newly allocated array, unlike view(), so the result owns its data and needs neither the
// file nor the matrix afterwards. The file must be the one the matrix was assembled from, since
// the boundaries are looked up by the matrix's group numbers.
py::array joint_index(const CovarianceFile& file, const joint::JointMatrix& m) {
  py::array_t<IndexRow> out(m.order());
  // Unchecked access leaves out the bounds tests; the loop stays in range because the array was
  // made with m.order() elements.
  auto rows = out.mutable_unchecked<1>();
  for (int i = 0; i < m.order(); ++i) {
    const joint::Reaction& r = m.reaction_of(i);
    const auto g = static_cast<std::size_t>(m.group_of(i));
    // Group g counts from 0 here and from 1 in the result, and lies between boundaries g and g +
    // 1. With boundaries 1, 10, 100, g = 1 gives group 2 from 10 to 100 eV. The last group reads
    // the last boundary, so there must be one more boundary than groups.
    rows(i) = {r.MAT, r.MT, static_cast<std::int32_t>(g + 1), file.boundaries[g],
               file.boundaries[g + 1]};
  }
  return out;
}

namespace {

// Settles which material is meant while the interpreter's lock is held, then assembles the matrix
// without it. A wrong choice is thus a ValueError raised before the assembly starts. A new joint
// matrix is built at each call; the result is not cached in the File.
JointRef joint_matrix(const FilePtr& file, const py::object& mat) {
  const std::vector<int> mats = tool::joint_materials(*file);
  int MAT = 0;
  if (mat.is_none()) {
    // A default is taken just when it is unambiguous, so front() below is reached with exactly one
    // material. Otherwise the message lists the choices, for instance "9228, 9237".
    if (mats.size() != 1) {
      std::string listed;
      for (int m : mats) listed += (listed.empty() ? "" : ", ") + std::to_string(m);
      throw py::value_error(file->path + ": the file holds the materials " + listed +
                            "; matrix(MAT) names one");
    }
    MAT = mats.front();
  } else {
    MAT = mat.cast<int>();
    // The number is checked against the materials that joint_materials() returns, not against
    // file->materials, so a material the file names may still be refused here.
    if (std::find(mats.begin(), mats.end(), MAT) == mats.end()) {
      throw py::value_error(file->path + ": no case of MAT " + std::to_string(MAT) +
                            " with a covariance matrix");
    }
  }
  // The Python argument has been reduced to the integer MAT by now, so the work needs no Python
  // object. The result goes into a shared pointer because the arrays made by joint_values() hold
  // it as their owner and may outlive the JointMatrix object.
  auto joint = guarded(file->path, [&] {
    const tool::StoredPrecision precision = tool::stored_precision(*file);
    return std::make_shared<const tool::JointOfFile>(tool::joint_of(*file, MAT, &precision));
  });
  // The file is kept next to the matrix because joint_index() needs its group boundaries each time
  // the index is asked for.
  return {file, std::move(joint), MAT};
}

// The joint matrix, a view of it.
py::array joint_values(const JointRef& j) {
  // The steps are the reverse of matrix_of()'s: with n = 4, element (1, 2) lies at 1 * 1 + 2 * 4 =
  // 9. Swapping them would hand out the transpose, which a symmetric matrix would not reveal.
  const linalg::Matrix& c = j.joint->matrix.covariance;
  const auto n = static_cast<std::size_t>(c.rows());
  // Column by column in memory (LAPACK's order): the view says so.
  return view(j.joint, c.values(), n, n, 1, n);
}

const char* const kReadDoc = R"(read(path, mat=None, mt=None, kind=None, cases=None) -> File

Reads a covariance file of any kind covtool reads (BOXER, COVERX text and
binary, covregrid's library with its case file, ENDF-6 group-wise tapes such
as ERRORR's, covtool's HDF5 files), recognised from its content, as
`covtool export` reads it.

mat, mt   keep the cases of these materials and reactions (a number, a list
          of numbers, or covtool's lists such as "1,2,4" and "51-77"); both
          reactions of a case must be selected
kind      what an ENDF-6 tape holds: "relative" (default), "absolute" (made
          relative with its cross sections) or "correlation"
cases     the case file of a covregrid library (default: path + ".cases")

Raises FormatError for a file that cannot be read (the message covtool
prints), ValueError for bad arguments and for a selection that leaves no
case, FileNotFoundError for a missing file.)";

}  // namespace

// Index k must be below the number of cases, as it selects from both the file and held_ without a
// check. The case in the file's index is left as it is: a loaded copy is handed out and the cache
// remembers it weakly, so memory is freed when the last holder lets go.
std::shared_ptr<const tool::Case> CaseCache::get(std::size_t k) {
  const Case& c = file_->cases[k];
  // Matrices already in memory need no copy and no lock: the returned pointer points at the case
  // inside the file but shares ownership of the file itself, so the case cannot outlive its
  // storage.
  if (c.loaded()) return {file_, &c};
  // The lock of the interpreter is let go before this one is taken: a
  // thread that waits here holds neither.
  std::shared_ptr<const Case> out;
  // A stop is carried out of the block instead of being raised in it, because raise_stop() creates
  // Python objects and needs the interpreter's lock, which is back once the block has ended.
  std::optional<Stop> stopped;
  {
    py::gil_scoped_release unlocked;
    // Declared after the release of the interpreter's lock, so it is destroyed first: lock_ is
    // free again before this thread waits for the interpreter. In the other order, one thread
    // could hold lock_ and wait for the interpreter while another did the reverse.
    std::lock_guard<std::mutex> hold(lock_);
    // Looked up under the lock, which stays held during the loading: a second thread asking for
    // the same case waits, then finds the first one's result instead of loading it twice. The
    // price is that different cases of one file load one after another.
    out = held_[k].lock();
    if (!out) {
      try {
        out = std::make_shared<const Case>(tool::loaded(*file_, c));
        // Stored after the loading has succeeded; on a stop the entry stays empty and a later call
        // tries again.
        held_[k] = out;
      } catch (const Stop& s) {
        stopped = s;
      }
    }
  }
  if (stopped) raise_stop(*stopped, file_->path);
  return out;
}

// The span does not own its numbers, so `owner` must be what keeps that memory alive, and the
// memory must not be reallocated while an array exists. The steps count elements, not bytes.
py::array view(std::shared_ptr<const void> owner, std::span<const double> values, std::size_t rows,
               std::size_t columns, std::size_t row_step, std::size_t column_step) {
  // A Python capsule holds a bare pointer, so the shared pointer is put on the heap and the
  // capsule's destructor deletes it. That gives up the share in the owner when the last array
  // resting on this capsule is gone.
  auto* keep = new std::shared_ptr<const void>(std::move(owner));
  py::capsule base(keep, [](void* p) { delete static_cast<std::shared_ptr<const void>*>(p); });
  const auto size = static_cast<py::ssize_t>(sizeof(double));
  std::vector<py::ssize_t> shape{static_cast<py::ssize_t>(rows)};
  // numpy counts strides in bytes: a row step of 3 elements becomes 24.
  std::vector<py::ssize_t> strides{static_cast<py::ssize_t>(row_step) * size};
  if (columns > 0) {
    shape.push_back(static_cast<py::ssize_t>(columns));
    strides.push_back(static_cast<py::ssize_t>(column_step) * size);
  }
  // Passing a base is what makes pybind11 refer to the given memory; without one it would copy the
  // data.
  py::array a(py::dtype::of<double>(), shape, strides, values.data(), base);
  // pybind11 marks an array over a capsule as writeable. The flag is cleared because the memory is
  // the model itself, shared with other views and with C++ code that may be reading it without the
  // interpreter's lock.
  py::detail::array_proxy(a.ptr())->flags &= ~py::detail::npy_api::NPY_ARRAY_WRITEABLE_;
  return a;
}

// os.PathLike recognises a class by its __fspath__ method, so path objects other than pathlib's
// pass as well.
bool is_path(const py::object& o) {
  return py::isinstance<py::str>(o) ||
         py::isinstance(o, py::module_::import("os").attr("PathLike"));
}

std::string path_text(const py::object& o) {
  return py::str(py::module_::import("os").attr("fspath")(o));
}

// A File is handed back as the same shared model, with the selection and options it was read with.
// A path is read afresh on each call, with no selection and the default options.
FilePtr file_of(const py::object& file_or_path) {
  if (py::isinstance<FileRef>(file_or_path)) return file_or_path.cast<const FileRef&>().file;
  if (is_path(file_or_path)) return read_file(path_text(file_or_path), {}, {});
  throw py::value_error("a File (covtools.read) or the path of a covariance file expected, not " +
                        py::repr(file_or_path).cast<std::string>());
}

// Registers the types with pybind11, which must have happened before one of their values is
// converted to Python.
void add_model(py::module_& m) {
  // Has to run before joint_index() makes its first array, since py::array_t<IndexRow> looks up
  // the dtype registered here.
  PYBIND11_NUMPY_DTYPE(IndexRow, mat, mt, group, lower_ev, upper_ev);

  // The File's `materials` property returns its vector by value, so these objects are copies that
  // own their data and do not keep the file alive.
  py::class_<tool::Material>(m, "Material",
                             "A material of a file: its MAT, ZA and AWR (0 when "
                             "the file does not give them).")
      .def_readonly("mat", &tool::Material::MAT)
      .def_readonly("za", &tool::Material::ZA)
      .def_readonly("awr", &tool::Material::AWR)
      .def("__repr__", [](const tool::Material& x) {
        // ZA and AWR are printed through Python's repr, which gives 92235.0 where std::to_string
        // would give 92235.000000.
        return "Material(mat=" + std::to_string(x.MAT) +
               ", za=" + py::repr(py::float_(x.ZA)).cast<std::string>() +
               ", awr=" + py::repr(py::float_(x.AWR)).cast<std::string>() + ")";
      });

  // Most properties answer from known(), the file's index, and cost no reading. relcov and corr go
  // through the cache, so those two may read the file and raise FormatError.
  py::class_<CaseRef>(m, "Case",
                      R"(A covariance case: row reaction (mat, mt), column reaction (mat1, mt1).

relcov, corr        relative covariance and correlation matrices (G x G):
                    element (i, j) is group i of the row reaction with group
                    j of the column reaction, groups in increasing energy
row_std, col_std    relative standard deviations of the two reactions (G)
origin              where each came from, as covtool export's index.csv says:
                    {"relcov": "stored", "corr": "from-covariance", ...}
The arrays are read-only views of covtool's model (no copy); None where the
file holds the quantity neither directly nor by derivation.)")
      .def_property_readonly(
          "number", [](const CaseRef& r) { return r.known().number; },
          "the case's number in its file, from 1")
      .def_property_readonly("mat", [](const CaseRef& r) { return r.known().MAT; })
      .def_property_readonly("mt", [](const CaseRef& r) { return r.known().MT; })
      .def_property_readonly("mat1", [](const CaseRef& r) { return r.known().MAT1; })
      .def_property_readonly("mt1", [](const CaseRef& r) { return r.known().MT1; })
      .def_property_readonly(
          "identified", [](const CaseRef& r) { return r.known().identified; },
          "False for a library case whose reactions are not known (no case "
          "file): mat, mt, mat1 and mt1 are then 0")
      .def_property_readonly("title", [](const CaseRef& r) { return r.known().title; })
      .def_property_readonly(
          "mode",
          [](const CaseRef& r) {
            // Both branches are wrapped as py::object because the conditional operator needs one
            // common type; a negative mode stands for none.
            return r.known().mode < 0 ? py::object(py::none())
                                      : py::object(py::int_(r.known().mode));
          },
          "covregrid's MODE of a library case, None otherwise")
      .def_property_readonly("relcov",
                             [](const CaseRef& r) { return matrix_of(r, &Case::covariance); })
      .def_property_readonly("corr",
                             [](const CaseRef& r) { return matrix_of(r, &Case::correlation); })
      .def_property_readonly("row_std",
                             [](const CaseRef& r) { return deviations_of(r, r.known().row); })
      .def_property_readonly("col_std",
                             [](const CaseRef& r) { return deviations_of(r, r.known().column); })
      .def_property_readonly(
          "origin",
          [](const CaseRef& r) {
            // The origins come from the index too, so a caller can learn whether a matrix exists,
            // and how it was obtained, without loading it.
            const Case& c = r.known();
            py::dict d;
            d["relcov"] = origin(c.covariance_origin);
            d["corr"] = origin(c.correlation_origin);
            d["row_std"] = origin(c.row.origin);
            d["col_std"] = origin(c.column.origin);
            return d;
          },
          "where each quantity came from: absent, stored, diagonal, self-covariance, "
          "from-covariance, from-correlation or from-absolute")
      .def("__repr__",
           [](const CaseRef& r) { return "<covtools.Case " + case_name(r.known()) + ">"; });

  // The matrix is fully assembled before this object exists, so its properties just read from it.
  // `values` and `__array__` share joint_values() and give the same read-only memory, whatever
  // dtype is passed.
  py::class_<JointRef>(
      m, "JointMatrix",
      R"(The joint relative covariance matrix of a material, as covtool check assembles it.

Rows and columns: the material's reactions in increasing MT, within each its
groups in increasing energy (row r * groups + g is group g of reactions[r]);
the blocks of the file's cases (a pair without a case is zero; a
self-covariance that is not exactly symmetric is used as the average with
its transpose); relative covariances (fractions squared).

values      the matrix, N x N, a read-only view (no copy)
index       one row per row of the matrix: mat, mt, group (from 1, increasing
            energy), lower_ev, upper_ev (eV); a numpy structured array
            (pandas.DataFrame(m.index) makes a table of it)
reactions   the MT numbers, in the order of the rows
notes       the cases it leaves out, and why)")
      .def_property_readonly("mat", [](const JointRef& j) { return j.MAT; })
      .def_property_readonly("groups", [](const JointRef& j) { return j.joint->matrix.groups; })
      .def_property_readonly("reactions",
                             [](const JointRef& j) {
                               // The order must stay that of the matrix's own reactions, because
                               // callers find a row as r * groups + g from the position r in this
                               // list.
                               std::vector<int> mts;
                               for (const joint::Reaction& r : j.joint->matrix.reactions)
                                 mts.push_back(r.MT);
                               return mts;
                             })
      .def_property_readonly("values", joint_values)
      .def_property_readonly(
          "index", [](const JointRef& j) { return joint_index(*j.file, j.joint->matrix); })
      .def_property_readonly("notes", [](const JointRef& j) { return j.joint->notes; })
      .def(
          "__array__", [](const JointRef& j, py::object) { return joint_values(j); },
          py::arg("dtype") = py::none())
      .def("__repr__", [](const JointRef& j) {
        return "<covtools.JointMatrix MAT " + std::to_string(j.MAT) + ", " +
               std::to_string(j.joint->matrix.reactions.size()) + " reactions x " +
               std::to_string(j.joint->matrix.groups) + " groups>";
      });

  py::class_<FileRef>(m, "File", R"(A covariance file as covtool reads it (covtools.read).

path, kind, title, holds, notes    the file, its kind ("ENDF-6 tape",
                                   "BOXER", ...), what it says of itself
materials                          the materials, in the order the file names them
groups                             the group boundaries, eV, increasing (G + 1)
cases                              the cases, in file order
cross_sections                     {(MAT, MT): group cross sections, barns},
                                   where the file holds real ones
matrix(mat)                        the joint matrix of a material

Every case is known when the file is read; the matrices of a case are read
when they are first asked for and kept while anything of the case is held.
The file must stay as it was meanwhile (a changed file raises FormatError).)")
      .def_property_readonly("path", [](const FileRef& f) { return f.file->path; })
      .def_property_readonly(
          "kind", [](const FileRef& f) { return std::string(tool::kind_name(f.file->kind)); })
      .def_property_readonly("title", [](const FileRef& f) { return f.file->title; })
      .def_property_readonly("holds", [](const FileRef& f) { return f.file->holds; })
      .def_property_readonly("notes", [](const FileRef& f) { return f.file->notes; })
      .def_property_readonly("materials", [](const FileRef& f) { return f.file->materials; })
      .def_property_readonly("groups",
                             [](const FileRef& f) {
                               // A vector view owned by the file, so the array remains usable
                               // after the File object is gone.
                               return view(f.file, f.file->boundaries, f.file->boundaries.size(), 0,
                                           1, 0);
                             })
      .def_property_readonly("cases",
                             [](const FileRef& f) {
                               // The Case objects are made anew at each access but share the
                               // File's one cache, so f.cases[0] taken twice still leads to a
                               // single loaded copy while it is held. Building the list loads no
                               // matrices.
                               py::list cases;
                               for (std::size_t k = 0; k < f.file->cases.size(); ++k)
                                 cases.append(py::cast(CaseRef{f.cases, k}));
                               return cases;
                             })
      .def_property_readonly("cross_sections",
                             [](const FileRef& f) {
                               py::dict d;
                               for (const tool::CrossSections& x : f.file->cross_sections) {
                                 // Keyed by a (MAT, MT) tuple; if two entries had the same pair,
                                 // the later one would replace the earlier.
                                 d[py::make_tuple(x.MAT, x.MT)] =
                                     view(f.file, x.values, x.values.size(), 0, 1, 0);
                               }
                               return d;
                             })
      .def(
          "matrix",
          [](const FileRef& f, const py::object& mat) { return joint_matrix(f.file, mat); },
          py::arg("mat") = py::none(), R"(matrix(mat=None) -> JointMatrix

The joint relative covariance matrix of material `mat` (its MAT number; may
be left out for a file of one material): the one covtool check, fix and
sample take, with its index.)")
      .def("__repr__", [](const FileRef& r) {
        const CovarianceFile& f = *r.file;
        return "<covtools.File " + f.path + ": " + std::string(tool::kind_name(f.kind)) + ", " +
               std::to_string(f.cases.size()) + " cases on " + std::to_string(f.groups()) +
               " groups>";
      });

  m.def(
      "read",
      [](const py::object& path, const py::object& mat, const py::object& mt,
         const py::object& kind, const py::object& cases) {
        // The arguments are converted before the file is looked at, so a bad mat, mt or kind
        // raises ValueError even when the path does not exist.
        tool::Selection selection;
        selection.mats = numbers(mat, "mat");
        selection.mts = numbers(mt, "mt");
        const tool::ReadOptions options = read_options(kind, cases);
        // FileRef creates a new CaseCache, so reading one path twice gives two independent models
        // that share no loaded matrices.
        return FileRef(read_file(path_text(path), selection, options));
      },
      py::arg("path"), py::arg("mat") = py::none(), py::arg("mt") = py::none(),
      py::arg("kind") = py::none(), py::arg("cases") = py::none(), kReadDoc);
}

}  // namespace cov::python
