// Flux spectra phi(E) for collapsing cross sections and their covariances:
// 1/E, the weight functions NJOY2016's ERRORR and GROUPR have built in (the
// formula of iwt = 6 and the tables of iwt = 5, 8 and 9), and tables of
// points a user gives. Energies in eV; phi in arbitrary units, as the
// sources give it (a collapse divides by the flux, so only its shape
// counts). Each spectrum integrates exactly over any interval: in closed
// form for a formula, piece by piece for a table under its interpolation
// law.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace cov::flux {

class Spectrum {
 public:
  virtual ~Spectrum() = default;

  // phi(E), E > 0.
  virtual double at(double E) const = 0;
  // The integral of phi over [a, b], 0 < a <= b.
  virtual double integral(double a, double b) const = 0;
  // What --flux calls it: "1/E", "njoy-iwt-6", or the file's name.
  virtual std::string name() const = 0;
};

// phi = 1/E: a flux flat in lethargy, whose integral over [a, b] is ln(b/a).
std::unique_ptr<Spectrum> inverse_energy();

// How a table goes from one point to the next (the ENDF interpolation laws
// 2 and 5).
enum class Law {
  LinLin,  // phi linear in E
  LogLog,  // ln phi linear in ln E; lin-lin over an interval with a zero value
};

struct Point {
  double E = 0, phi = 0;
};

// Where a table ends: phi 0 outside it, or (NJOY's rule for its built-in
// tables) the last value from the last point up to 1.00001 times its energy.
enum class TableEnd { Zero, NjoyTail };

// A table of points of increasing E (an energy given twice is a jump: the
// value from the left, then from the right) under one law.
class Table : public Spectrum {
 public:
  Table(std::string name, std::vector<Point> points, Law law, TableEnd end = TableEnd::Zero);

  double at(double E) const override;
  double integral(double a, double b) const override;
  std::string name() const override { return name_; }
  std::span<const Point> points() const { return points_; }

 private:
  // The integral over [a, b] inside the interval from point k to point k + 1.
  double piece(std::size_t k, double a, double b) const;

  std::string name_;
  std::vector<Point> points_;
  Law law_;
  TableEnd end_;
};

}  // namespace cov::flux
