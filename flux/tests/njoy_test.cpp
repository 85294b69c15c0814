// NJOY2016's weight functions against the data NJOY's own routines gave
// (data/README.md): the formula of iwt = 6 at the 70,920 points of its dense
// table, and its closed-form integrals against the integrals of that table
// over random intervals, the jumps at 0.108 eV and 2.1 MeV among them; the
// tables of iwt = 5, 8 and 9 point for point.
#include "flux/njoy.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace cov::flux {
namespace {

std::vector<Point> data_points(const std::string& file) {
  std::ifstream in(std::string(COV_FLUX_DATA) + "/" + file);
  EXPECT_TRUE(in) << file;
  std::vector<Point> points;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    Point p;
    fields >> p.E >> p.phi;
    points.push_back(p);
  }
  return points;
}

TEST(NjoyIwt6, TheFormulaIsTheDenseTable) {
  const auto iwt6 = njoy_iwt6();
  EXPECT_EQ(iwt6->name(), "njoy-iwt-6");
  const std::vector<Point> table = data_points("iwt-06.txt");
  ASSERT_EQ(table.size(), 70900u);
  for (std::size_t k = 0; k < table.size(); ++k) {
    // At a jump the table gives the left value, then the right one; the
    // formula the left one at the break, the right one just above it.
    const bool right = k > 0 && table[k].E == table[k - 1].E;
    const double E = right ? std::nextafter(table[k].E, 1e300) : table[k].E;
    ASSERT_NEAR(iwt6->at(E), table[k].phi, 1e-12 * table[k].phi) << "E = " << table[k].E;
  }
}

TEST(NjoyIwt6, IntegralsAreTheDenseTablesWithinOneInTenMillion) {
  const auto iwt6 = njoy_iwt6();
  const Table table("iwt-06.txt", data_points("iwt-06.txt"), Law::LogLog);
  std::mt19937_64 random(20270102);
  std::uniform_real_distribution<double> lethargy(std::log(1e-5), std::log(2e7));
  std::vector<std::pair<double, double>> intervals = {{0.1, 0.12},  {0.108, 0.2}, {1e-5, 0.108},
                                                      {2e6, 2.2e6}, {2.1e6, 3e6}, {1e-5, 2e7}};
  while (intervals.size() < 400) {
    double a = std::exp(lethargy(random)), b = std::exp(lethargy(random));
    if (a > b) std::swap(a, b);
    if (b > a * (1 + 1e-9)) intervals.push_back({a, b});
  }
  for (const auto& [a, b] : intervals) {
    const double exact = iwt6->integral(a, b);
    EXPECT_NEAR(exact, table.integral(a, b), 1e-7 * exact) << "[" << a << ", " << b << "]";
  }
}

TEST(NjoyIwt6, TheIntegralAddsUpOverAnySplit) {
  const auto iwt6 = njoy_iwt6();
  for (double cut : {1e-3, 0.108, 1.0, 2.1e6, 2.694e6, 1.407e7}) {
    EXPECT_NEAR(iwt6->integral(1e-5, cut) + iwt6->integral(cut, 3e7), iwt6->integral(1e-5, 3e7),
                1e-13 * iwt6->integral(1e-5, 3e7));
  }
}

TEST(NjoyTables, AreTheTablesNjoyBuilds) {
  for (int iwt : {5, 8, 9}) {
    SCOPED_TRACE(iwt);
    const auto table = njoy_table(iwt);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->name(), "njoy-iwt-" + std::to_string(iwt));
    const std::vector<Point> data = data_points("iwt-0" + std::to_string(iwt) + ".txt");
    ASSERT_EQ(table->points().size(), data.size());
    for (std::size_t k = 0; k < data.size(); ++k) {
      EXPECT_EQ(table->points()[k].E, data[k].E);
      EXPECT_EQ(table->points()[k].phi, data[k].phi);
    }
  }
  EXPECT_FALSE(njoy_table(6));
  // CLAW ends at 17 MeV: no flux above it, but for NJOY's tail.
  EXPECT_EQ(njoy_table(9)->at(1.8e7), 0);
}

}  // namespace
}  // namespace cov::flux
