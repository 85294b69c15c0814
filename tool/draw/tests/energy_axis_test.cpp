// The logarithmic energy axis and the tick labels of the linear scales.
#include "tool/draw/energy_axis.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "tool/draw/ticks.hpp"

namespace cov::draw {
namespace {

// The boundaries span ten decades, so the inner edges fall at 5/10 and 7/10 of the axis and the
// narrowest group takes 2/10. A fraction outside 0 to 1 gives the nearest end group.
TEST(EnergyAxis, BoundariesSitAtTheirLethargy) {
  const std::vector<double> energies = {1e-5, 1, 100, 1e5};  // 5, 2 and 3 decades
  EnergyAxis axis(energies);
  ASSERT_EQ(axis.groups(), 3);
  EXPECT_DOUBLE_EQ(axis.edge(0), 0);
  EXPECT_NEAR(axis.edge(1), 0.5, 1e-12);
  EXPECT_NEAR(axis.edge(2), 0.7, 1e-12);
  EXPECT_DOUBLE_EQ(axis.edge(3), 1);
  EXPECT_NEAR(axis.narrowest(), 0.2, 1e-12);
  EXPECT_EQ(axis.group_at(0.0), 0);
  EXPECT_EQ(axis.group_at(0.49), 0);
  EXPECT_EQ(axis.group_at(0.51), 1);
  EXPECT_EQ(axis.group_at(0.99), 2);
  EXPECT_EQ(axis.group_at(1.2), 2);
  EXPECT_EQ(axis.group_at(-0.1), 0);
  EXPECT_EQ(axis.decades(), (std::vector<int>{-5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5}));
  // Eleven decades fit within 12 labels; with room for 6, labelling every second one leaves at
  // most six.
  EXPECT_EQ(axis.label_every(12), 1);
  EXPECT_EQ(axis.label_every(6), 2);
}

// With 1 eV as the next boundary, 0 eV is placed at 0.1 eV. The axis then covers two decades,
// which puts 1 eV at its middle.
TEST(EnergyAxis, LowestBoundaryOfZeroSitsADecadeBelowTheNext) {
  const std::vector<double> energies = {0, 1, 10};
  EnergyAxis axis(energies);
  EXPECT_NEAR(axis.edge(1), 0.5, 1e-12);
  EXPECT_EQ(axis.decades(), (std::vector<int>{-1, 0, 1}));
  EXPECT_EQ(check_energies(energies, "the energies"), "");
}

TEST(Ticks, StepsAndLabels) {
  EXPECT_DOUBLE_EQ(nice_step(1, 2), 0.5);
  // 0.0123 / 2 is 0.00615, which comes down to 0.005; likewise 11 / 5 is 2.2 and gives 2. A range
  // of zero still gets a usable step of 1.
  EXPECT_DOUBLE_EQ(nice_step(0.0123, 2), 0.005);
  EXPECT_DOUBLE_EQ(nice_step(11, 5), 2);
  EXPECT_DOUBLE_EQ(nice_step(0, 5), 1);
  EXPECT_EQ(ticks(-1, 1, 0.5), (std::vector<double>{-1, -0.5, 0, 0.5, 1}));
  // The ends are not multiples of the step, so the ticks start inside them at -0.01. The vectors
  // are compared exactly: rounding errors gathered from tick to tick would fail here.
  EXPECT_EQ(ticks(-0.0123, 0.0123, 0.005), (std::vector<double>{-0.01, -0.005, 0, 0.005, 0.01}));

  struct Case {
    double value, step;
    const char* label;
  } cases[] = {
      {0.5, 0.5, "0.5"},
      {-1, 0.5, "-1.0"},
      {0, 0.5, "0.0"},
      {15, 5, "15"},
      {0, 2, "0"},
      {0.0025, 0.0025, "0.0025"},
      {-0.01, 0.005, "-0.010"},
      {2e-5, 1e-5, "2.0E-05"},
      {3e6, 1e6, "3.0E+06"},
  };
  // The step sets the decimals, so -1 on a step of 0.5 reads "-1.0" and lines up with its
  // neighbours.
  for (const Case& c : cases) EXPECT_EQ(tick_label(c.value, c.step), c.label) << c.value;
  EXPECT_EQ(integer_label(-3), "-3");
}

}  // namespace
}  // namespace cov::draw
