// The spectra's integrals against hand calculations: 1/E, tables under
// either law (a power law, 1/E as a table, a jump), and what lies outside a
// table.
#include "flux/spectrum.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace cov::flux {
namespace {

TEST(InverseEnergy, IntegratesToTheLethargyWidth) {
  const auto s = inverse_energy();
  EXPECT_EQ(s->name(), "1/E");
  EXPECT_DOUBLE_EQ(s->integral(1e-5, 2e7), std::log(2e12));
  EXPECT_DOUBLE_EQ(s->at(4.0), 0.25);
  EXPECT_EQ(s->integral(3.0, 3.0), 0.0);
}

TEST(Table, LogLogIsExactForPowerLaws) {
  // phi = 1/E from two points: the law's exponent is -1.
  const Table inverse("inverse", {{1, 1}, {10, 0.1}}, Law::LogLog);
  EXPECT_NEAR(inverse.integral(2, 5), std::log(2.5), 1e-15);
  EXPECT_NEAR(inverse.at(4), 0.25, 1e-15);
  // phi = E^2 from (1, 1) to (3, 9): the integral from 1 to 2 is 7/3.
  const Table square("square", {{1, 1}, {3, 9}}, Law::LogLog);
  EXPECT_NEAR(square.integral(1, 2), 7.0 / 3.0, 1e-14);
  EXPECT_NEAR(square.at(2), 4, 1e-14);
}

TEST(Table, LinLinAndJumps) {
  // phi = 1 up to 2, then 3 (a jump at 2), then falling to 1 at 4.
  const Table t("jump", {{1, 1}, {2, 1}, {2, 3}, {4, 1}}, Law::LinLin);
  EXPECT_DOUBLE_EQ(t.integral(1, 4), 1 + 4);
  EXPECT_DOUBLE_EQ(t.integral(1.5, 3), 0.5 + 2.5);
  EXPECT_DOUBLE_EQ(t.at(3), 2);
  // A log-log interval with a zero value is lin-lin.
  const Table zero("zero", {{1, 0}, {3, 2}}, Law::LogLog);
  EXPECT_DOUBLE_EQ(zero.integral(1, 3), 2);
}

TEST(Table, ZeroOutsideOrNjoysTail) {
  const Table zero("t", {{1, 2}, {10, 2}}, Law::LogLog);
  EXPECT_DOUBLE_EQ(zero.integral(0.5, 20), 18);
  EXPECT_EQ(zero.at(0.5), 0);
  EXPECT_EQ(zero.at(11), 0);
  // NJOY's tables go on at their last value up to 1.00001 times the last energy.
  const Table tail("t", {{1, 2}, {10, 2}}, Law::LogLog, TableEnd::NjoyTail);
  EXPECT_NEAR(tail.integral(0.5, 20), 18 + 2 * 1e-4, 1e-12);
  EXPECT_EQ(tail.at(10.00005), 2);
  EXPECT_EQ(tail.at(10.0002), 0);
}

}  // namespace
}  // namespace cov::flux
