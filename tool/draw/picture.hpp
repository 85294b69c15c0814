// Pictures of covariance data: a matrix as a colour map over the energy
// groups of its row and column reactions, and relative standard deviations
// as step curves over energy. The same drawing code writes PNG, SVG and PDF.
//
// Energies are group boundaries in eV, increasing (group 0 is the lowest);
// both energy axes are logarithmic, so a cell is as wide as its group in
// lethargy, and the lowest energy is at the lower left. A lowest boundary of
// 0 eV (or below) cannot sit on a logarithmic axis: it is drawn a decade
// below the next boundary.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tool/draw/page.hpp"

namespace cov::draw {

// The format an output name asks for by its extension (.png, .svg, .pdf, in
// any case); empty for any other name.
std::optional<Format> format_for(std::string_view path);

// How matrix values map to colours: `Correlation` spans -1 to +1;
// `Symmetric` spans -m to +m, m the largest magnitude of the matrix.
enum class Scale { Correlation, Symmetric };

struct MatrixPicture {
  std::span<const double> row_energies;     // rows + 1 boundaries (vertical axis)
  std::span<const double> column_energies;  // columns + 1 boundaries (horizontal axis)
  // Row by row: element (i, j) at i * columns + j belongs to row group i and
  // column group j.
  std::span<const double> values;
  Scale scale = Scale::Correlation;
  std::string title;        // "MAT 9237  MT 2 / MT 4"
  std::string subtitle;     // the file's name
  std::string row_axis;     // "MT 2 energy (eV)"
  std::string column_axis;  // "MT 4 energy (eV)"
  std::string bar_label;    // "correlation"
};

struct Curve {
  std::string label;               // the legend's text
  std::span<const double> values;  // per group, in percent
};

struct CurvePicture {
  std::span<const double> energies;  // groups + 1 boundaries
  std::vector<Curve> curves;
  std::string title;
  std::string subtitle;
  std::string value_axis = "relative standard deviation (%)";
  std::string energy_axis = "energy (eV)";
};

// What makes a picture undrawable, in a few words ("the column energies are
// not increasing at boundary 4"); empty when it can be drawn.
std::string check(const MatrixPicture& picture);
std::string check(const CurvePicture& picture);
std::string check(const Page& page);

// The bytes of the picture's file. Data that check() refuses, or a page out
// of bounds, throw std::invalid_argument; a failure of the graphics library
// (memory) throws std::runtime_error.
std::string render(const MatrixPicture& picture, const Page& page);
std::string render(const CurvePicture& picture, const Page& page);

// --- Geometry and colours, as the pictures use them (and tests read them).

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The diverging map: dark blue at -1 through white at 0 to dark red at +1.
// Values beyond take the end colours; a value that is not a number is grey.
Rgb diverging_colour(double t);

struct Rect {
  double x = 0, y = 0, width = 0, height = 0;  // y grows downwards
};

// Where a matrix picture puts the map and its colour bar, and the values at
// the bar's bottom and top.
struct MatrixFrame {
  Rect map;
  Rect bar;
  double low = -1, high = 1;
};
MatrixFrame frame_of(const MatrixPicture& picture, const Page& page);

// Where a curve picture puts its frame, and the percent at the frame's top
// (its bottom is 0).
struct CurveFrame {
  Rect plot;
  double top = 1;
};
CurveFrame frame_of(const CurvePicture& picture, const Page& page);

}  // namespace cov::draw
