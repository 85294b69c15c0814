// The objects the module hands to Python, each holding covtool's own model
// (tool/model.hpp) through a shared pointer: the arrays it gives are views
// of the model's contiguous row-major arrays (no copy), read-only, and keep
// what they view alive as long as any of them lives.
//
// A file is read as covtool's commands read it: every case known, the
// matrices of a case brought into memory when Python first asks for them
// (tool::loaded) and kept while anything of the case is held, so that memory
// follows the cases in hand, not the file.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "tool/joint_cases.hpp"
#include "tool/model.hpp"

namespace cov::python {

namespace py = pybind11;

using FilePtr = std::shared_ptr<tool::CovarianceFile>;

// The cases of a file with their matrices, each loaded once while it is held
// (by any thread: the cache has its own lock).
class CaseCache {
 public:
  explicit CaseCache(FilePtr file) : file_(std::move(file)), held_(file_->cases.size()) {}
  const FilePtr& file() const { return file_; }
  // Case k with its matrices; a stop of the loading (a file changed since
  // it was read) is raised as the reading's would be.
  std::shared_ptr<const tool::Case> get(std::size_t k);

 private:
  FilePtr file_;
  std::mutex lock_;
  std::vector<std::weak_ptr<const tool::Case>> held_;
};

// What Python calls a File.
struct FileRef {
  FilePtr file;
  std::shared_ptr<CaseCache> cases;
  explicit FileRef(FilePtr f) : file(f), cases(std::make_shared<CaseCache>(std::move(f))) {}
};

struct CaseRef {
  std::shared_ptr<CaseCache> cases;
  std::size_t index = 0;
  // The case as the file's index knows it: reactions, origins, deviations.
  const tool::Case& known() const { return cases->file()->cases[index]; }
};

struct JointRef {
  FilePtr file;
  std::shared_ptr<const tool::JointOfFile> joint;
  int MAT = 0;
};

// A read-only array over `values`, kept alive by `owner`; rows x columns
// (columns 0: a vector), element (i, j) at i * row_step + j * column_step.
py::array view(std::shared_ptr<const void> owner, std::span<const double> values, std::size_t rows,
               std::size_t columns, std::size_t row_step, std::size_t column_step);

// The index of a joint matrix's rows: a structured array of mat, mt, group
// (from 1, increasing energy), lower_ev and upper_ev.
py::array joint_index(const tool::CovarianceFile& file, const joint::JointMatrix& m);

// The classes File, Case, Material and JointMatrix, and read().
void add_model(py::module_& m);
// groups(), regrid(), check(), sample() and write().
void add_tools(py::module_& m);

// MAT or MT numbers: None (all), a number, numbers, or covtool's lists
// ("1,2,4", "51-77"); anything else raises ValueError naming `option`.
std::vector<int> numbers(const py::object& given, const char* option);

// A str or an os.PathLike (a pathlib.Path), which path_text() takes.
bool is_path(const py::object& o);
// os.fspath(o) as text; os.fspath's TypeError for anything else.
std::string path_text(const py::object& o);

// The file of a File object or of a path (read as read() reads it, the
// whole file).
FilePtr file_of(const py::object& file_or_path);

}  // namespace cov::python
