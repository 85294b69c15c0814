/*
 * Turns the cases of a covariance file into labels and picture descriptions, and has those drawn.
 * The labels build on one another: case_title calls reaction_label, which calls material_label.
 * matrix_picture and DeviationPicture fill in draw structures without drawing; the drawn overloads
 * then pass such a structure to draw::render and turn its complaint about unusable data into a
 * command error.
 */
#include "tool/pictures/pictures.hpp"

#include <algorithm>
#include <stdexcept>

#include "endf/names.hpp"
#include "runtime/stop.hpp"

namespace cov::tool {

std::string material_label(const CovarianceFile& file, int MAT) {
  const std::string mat = "MAT " + std::to_string(MAT);
  // Null when the file has no such material; the label is then the bare MAT number.
  const Material* m = file.material(MAT);
  // A ZA derived from the MAT number may be another nuclide's: not a name.
  const std::string nuclide = m && !m->ZA_by_rule ? endf::nuclide_name(m->ZA) : std::string();
  return nuclide.empty() ? mat : nuclide + " (" + mat + ")";
}

std::string reaction_label(const CovarianceFile& file, Reaction r, bool with_material) {
  std::string label = "MT " + std::to_string(r.MT);
  // A reaction without a known name keeps just its number.
  if (const std::string name = endf::reaction_name(r.MT); !name.empty()) label += " " + name;
  return with_material ? material_label(file, r.MAT) + " " + label : label;
}

// Names the material once when both sides share it, and on each side otherwise. Without known
// names, MAT 9237 with MT 2 and 4 gives "MAT 9237, MT 2 / MT 4". An unidentified case has only its
// number to go by.
std::string case_title(const CovarianceFile& file, const Case& c) {
  if (!c.identified) return "case " + std::to_string(c.number);
  if (c.MAT == c.MAT1) {
    return material_label(file, c.MAT) + ", " + reaction_label(file, {c.MAT, c.MT}, false) + " / " +
           reaction_label(file, {c.MAT1, c.MT1}, false);
  }
  return reaction_label(file, {c.MAT, c.MT}, true) + " / " +
         reaction_label(file, {c.MAT1, c.MT1}, true);
}

namespace {

Matrix transpose(const Matrix& m) {
  // An empty matrix stays empty, so matrix_picture still sees that the case has none.
  if (m.empty()) return Matrix();
  Matrix t(m.n);
  for (int i = 0; i < m.n; ++i) {
    for (int j = 0; j < m.n; ++j) t.at(j, i) = m.at(i, j);
  }
  return t;
}

}  // namespace

// Gives the same case with rows and columns exchanged. The identities and the deviations are
// swapped along with the matrices; otherwise titles and axes would name the wrong side. The
// argument is left as it was.
Case transposed(const Case& c) {
  Case t = c;
  std::swap(t.MAT, t.MAT1);
  std::swap(t.MT, t.MT1);
  std::swap(t.row, t.column);
  t.covariance = transpose(c.covariance);
  t.correlation = transpose(c.correlation);
  return t;
}

std::optional<draw::MatrixPicture> matrix_picture(const CovarianceFile& file, const Case& c,
                                                  PictureKind kind) {
  const bool correlation = kind == PictureKind::Correlation;
  const Matrix& m = correlation ? c.correlation : c.covariance;
  // The case lacks the kind of matrix asked for, and the caller has to handle the missing picture.
  if (m.empty()) return std::nullopt;
  draw::MatrixPicture p;
  p.row_energies = file.boundaries;
  p.column_energies = file.boundaries;
  p.values = m.values;
  p.scale = correlation ? draw::Scale::Correlation : draw::Scale::Symmetric;
  p.title = case_title(file, c);
  p.subtitle = file_name(file.path);
  // The axes name the material only when the two sides differ in it; otherwise the title already
  // does.
  const bool across = c.MAT != c.MAT1;
  if (c.identified) {
    p.row_axis = "energy (eV) of " + reaction_label(file, {c.MAT, c.MT}, across);
    p.column_axis = "energy (eV) of " + reaction_label(file, {c.MAT1, c.MT1}, across);
  } else {
    p.row_axis = "row energy (eV)";
    p.column_axis = "column energy (eV)";
  }
  p.bar_label = correlation ? "correlation" : "relative covariance";
  return p;
}

DeviationPicture::DeviationPicture(const CovarianceFile& file,
                                   const std::vector<Reaction>& reactions, std::string title) {
  // For an empty list the lambda is never called, so front() is not evaluated.
  const bool across = std::any_of(reactions.begin(), reactions.end(),
                                  [&](Reaction r) { return r.MAT != reactions.front().MAT; });
  picture_.energies = file.boundaries;
  picture_.title = std::move(title);
  picture_.subtitle = file_name(file.path);
  for (Reaction r : reactions) {
    if (const Deviations* d = deviations_of(file, r)) {
      add_curve(reaction_label(file, r, across), *d);
    } else {
      // Reactions without deviations get no curve but are kept, so that they can be reported.
      missing_.push_back(r);
    }
  }
}

DeviationPicture::DeviationPicture(const CovarianceFile& file, const Case& c) {
  picture_.energies = file.boundaries;
  picture_.title = case_title(file, c);
  picture_.subtitle = file_name(file.path);
  const bool across = c.MAT != c.MAT1;
  // A case without identities counts as one reaction with itself if its row and column deviations
  // are exactly equal; it then gets a single curve, labelled "case".
  const bool one = c.identified ? c.self() : c.row.values == c.column.values;
  if (c.row.origin != Origin::Absent) {
    add_curve(c.identified ? reaction_label(file, {c.MAT, c.MT}, across)
              : one        ? "case"
                           : "row",
              c.row);
  }
  if (!one && c.column.origin != Origin::Absent) {
    add_curve(c.identified ? reaction_label(file, {c.MAT1, c.MT1}, across) : "column", c.column);
  }
}

void DeviationPicture::add_curve(std::string label, const Deviations& d) {
  // Works on a copy, because the deviations in the file stay relative: 0.05 there is drawn as 5.
  std::vector<double>& percent = percent_.emplace_back(d.values);
  for (double& v : percent) v *= 100;
  // The curve refers to the vector's elements, which stay where they are
  // when percent_ grows (its vectors are moved, not copied).
  picture_.curves.push_back({std::move(label), percent});
}

namespace {

template <typename Picture>
std::string drawn_or_stop(const CovarianceFile& file, const Picture& picture,
                          const draw::Page& page) {
  // Only invalid_argument is turned into a message naming the file; other exceptions pass through.
  try {
    return draw::render(picture, page);
  } catch (const std::invalid_argument& e) {
    io_failure(file.path + ": cannot be drawn: " + e.what());
  }
}

}  // namespace

std::string drawn(const CovarianceFile& file, const draw::MatrixPicture& picture,
                  const draw::Page& page) {
  return drawn_or_stop(file, picture, page);
}

std::string drawn(const CovarianceFile& file, const draw::CurvePicture& picture,
                  const draw::Page& page) {
  return drawn_or_stop(file, picture, page);
}

std::string file_name(const std::string& path) {
  // Without a slash the whole path is the name; a path ending in one gives an empty name.
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace cov::tool
