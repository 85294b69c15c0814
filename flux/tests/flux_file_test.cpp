// A file of flux points: the forms it may take, and every kind of bad
// content, named with its line.
#include "flux/flux_file.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "flux/choice.hpp"
#include "runtime/stop.hpp"

namespace cov::flux {
namespace {

// The content mixes a comma with a CRLF line end, a semicolon and a tab; the header, comment and
// blank line must add no points.
TEST(FluxFile, TextOrCsvWithCommentsAndAHeader) {
  const auto t = read_flux_table(
      "energy_eV,flux\n# a comment\n\n1e-5, 1e5\r\n1.0E+00;1\n2e7\t5e-8\n", "flux.csv");
  // Fatal on purpose: the lines below index the second and third points.
  ASSERT_EQ(t->points().size(), 3u);
  EXPECT_EQ(t->points()[1].E, 1.0);
  EXPECT_EQ(t->points()[2].phi, 5e-8);
  EXPECT_EQ(t->name(), "flux.csv");
  // Interpolated log-log: 1/E between the first two points.
  EXPECT_NEAR(t->integral(1e-3, 1e-1), 1e5 * 1e-5 * std::log(100.0), 1e-9);
}

// Messages are compared whole, so rewording one in the reader means changing it here too. Faults
// of a single line give its number, counted from 1; faults of the whole content give only the
// name.
TEST(FluxFile, BadContentIsNamedWithItsLine) {
  struct Case {
    std::string content, message;
  };
  // In the last case each number is finite by itself, but the integral is of the order of 756 x
  // 1e306 = 7.6e308, above the largest double, about 1.8e308.
  for (const Case& c : {
           Case{"1 1\n1e3\n",
                "f, line 2: 1 values; a line holds an energy in eV and the flux there"},
           Case{"1 1\n2 x\n", "f, line 2: \"x\" is not a flux (a finite number)"},
           Case{"1 1\n0 1\n", "f, line 2: the energy must be above 0 eV"},
           Case{"1 1\n2 -1\n", "f, line 2: the flux must not be negative"},
           Case{"2 1\n1 1\n",
                "f, line 2: the energy is below the one before it (f, line 1): the "
                "energies must increase, lowest first"},
           Case{"1 1\n2 1\n2 2\n2 3\n",
                "f, line 4: a third point at the same energy; a jump takes two"},
           Case{"1 inf\n2 1\n", "f, line 1: \"inf\" is not a flux (a finite number)"},
           Case{"# only\n1 1\n", "f: 1 point; a flux needs at least 2"},
           Case{"", "f: 0 points; a flux needs at least 2"},
           Case{"2e60 2e-5\n1e306 756\n",
                "f: the integral of the flux over its points is not a "
                "finite number (its energies or fluxes are too large)"},
       }) {
    SCOPED_TRACE(c.content);
    try {
      read_flux_table(c.content, "f");
      // Bad content arrives as a thrown Stop, so a normal return is the failure. ADD_FAILURE does
      // not end the test, and the remaining cases still run.
      ADD_FAILURE() << "read";
    } catch (const Stop& s) {
      EXPECT_EQ(s.text(), c.message);
      EXPECT_EQ(s.kind(), Stop::Kind::Io);
    }
  }
}

TEST(FluxChoice, NamesAndFiles) {
  EXPECT_EQ(choose_spectrum("1/E")->name(), "1/E");
  // A built-in name is accepted in capitals, and the spectrum still reports its lower-case name.
  EXPECT_EQ(choose_spectrum("NJOY-IWT-6")->name(), "njoy-iwt-6");
  EXPECT_EQ(choose_spectrum("njoy-iwt-9")->name(), "njoy-iwt-9");
  try {
    choose_spectrum("njoy-iwt-7");
    ADD_FAILURE() << "chosen";
  } catch (const Stop& s) {
    EXPECT_EQ(s.text(),
              "--flux njoy-iwt-7: neither a flux covtool knows (1/E, njoy-iwt-5, njoy-iwt-6, "
              "njoy-iwt-8 or njoy-iwt-9) nor a file");
  }
}

}  // namespace
}  // namespace cov::flux
