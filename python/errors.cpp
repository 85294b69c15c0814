#include "python/errors.hpp"

#include <charconv>
#include <string_view>

namespace cov::python {

namespace {

PyObject* format_error = nullptr;  // the type, made once when the module loads

const char* const kFormatErrorDoc =
    "A file that covtool cannot read: not of a kind it knows, damaged, or not\n"
    "what its kind requires. str(e) is the line covtool prints; e.file is the\n"
    "file, e.record the record or line (a number) or the object of an HDF5\n"
    "file (text) where it went wrong, e.column the column (a number), each\n"
    "None where the message names none.";

// The number after the first `word` in the text that stands as a word of
// its own ("record 5", not "records 5").
std::optional<long> number_after(std::string_view text, std::string_view word) {
  for (std::size_t at = text.find(word); at != std::string_view::npos;
       at = text.find(word, at + 1)) {
    if (at > 0 && text[at - 1] != ' ' && text[at - 1] != '(') continue;
    std::string_view rest = text.substr(at + word.size());
    long v = 0;
    const auto r = std::from_chars(rest.data(), rest.data() + rest.size(), v);
    if (r.ec == std::errc() && r.ptr != rest.data()) return v;
  }
  return std::nullopt;
}

// Where the message says it went wrong: "FILE, record 3, column 12: what",
// "... on unit 20 (FILE), record 5, column 5", "FILE, dataset /U238/...:
// what" (an HDF5 object is the record).
void set_place(py::object& e, const std::string& text, const std::string& path) {
  py::object file = py::none(), record = py::none(), column = py::none();
  if (!path.empty() && text.find(path) != std::string::npos) file = py::str(path);
  if (auto n = number_after(text, "record ")) {
    record = py::int_(*n);
  } else if (auto l = number_after(text, "line ")) {
    record = py::int_(*l);
  } else if (!path.empty() && text.starts_with(path + ", ")) {
    const std::string_view rest = std::string_view(text).substr(path.size() + 2);
    record = py::str(std::string(rest.substr(0, std::min(rest.find(": "), rest.find(", ")))));
  }
  if (auto c = number_after(text, "column ")) column = py::int_(*c);
  e.attr("file") = file;
  e.attr("record") = record;
  e.attr("column") = column;
}

}  // namespace

void add_errors(py::module_& m) {
  format_error =
      PyErr_NewExceptionWithDoc("covtools.FormatError", kFormatErrorDoc, PyExc_Exception, nullptr);
  if (!format_error) throw py::error_already_set();
  m.add_object("FormatError", py::handle(format_error));
}

void raise_stop(const Stop& s, const std::string& path, Stops as) {
  const std::string text = s.message();
  if (s.kind() != Stop::Kind::Io || as == Stops::Arguments) {
    PyErr_SetString(PyExc_ValueError, text.c_str());
    throw py::error_already_set();
  }
  py::object e =
      py::reinterpret_steal<py::object>(PyObject_CallFunction(format_error, "s", text.c_str()));
  if (!e) throw py::error_already_set();
  set_place(e, text, path);
  PyErr_SetObject(format_error, e.ptr());
  throw py::error_already_set();
}

}  // namespace cov::python
