/*
 * Sets up the energy grids of a run and the index maps that regrouping needs. readin takes the
 * boundaries from the cards, the built-in table or the values already in the Grid, checks them and
 * fills in the matching energies or lethargies. merge_structures then merges input and output
 * boundaries into one union grid, maps its groups to input groups and counts them per output
 * group. Everything is kept in the Grid, with boundaries from the highest energy down, and bad
 * input ends the run through stop.
 */
#include "regrid/groups.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>

#include "records/column_major.hpp"
#include "records/layout.hpp"
#include "regrid/listing.hpp"
#include "runtime/stop.hpp"

namespace cov::regrid {

// Boundaries in eV, highest first: 176 values enclose 175 groups. readin copies them to the output
// structure when NSW1 is 2.
const std::array<float, 176> kVitJ175 = {
    1.96403E+07f, 1.73325E+07f, 1.69046E+07f, 1.64872E+07f, 1.56831E+07f, 1.49183E+07f,
    1.45499E+07f, 1.41907E+07f, 1.38403E+07f, 1.34986E+07f, 1.28400E+07f, 1.25232E+07f,
    1.22140E+07f, 1.16183E+07f, 1.10517E+07f, 1.05127E+07f, 1.00000E+07f, 9.51229E+06f,
    9.04837E+06f, 8.60708E+06f, 8.18731E+06f, 7.78801E+06f, 7.40818E+06f, 7.04688E+06f,
    6.70320E+06f, 6.59238E+06f, 6.37628E+06f, 6.06531E+06f, 5.76950E+06f, 5.48812E+06f,
    5.22046E+06f, 4.96585E+06f, 4.72367E+06f, 4.49329E+06f, 4.06570E+06f, 3.67879E+06f,
    3.32871E+06f, 3.16637E+06f, 3.01194E+06f, 2.86505E+06f, 2.72532E+06f, 2.59240E+06f,
    2.46597E+06f, 2.38521E+06f, 2.36525E+06f, 2.34570E+06f, 2.30686E+06f, 2.23130E+06f,
    2.12248E+06f, 2.01897E+06f, 1.92050E+06f, 1.82684E+06f, 1.73774E+06f, 1.65299E+06f,
    1.57237E+06f, 1.49569E+06f, 1.42274E+06f, 1.35335E+06f, 1.28735E+06f, 1.22456E+06f,
    1.16484E+06f, 1.10803E+06f, 1.00259E+06f, 9.61640E+05f, 9.07180E+05f, 8.62936E+05f,
    8.20850E+05f, 7.80817E+05f, 7.42736E+05f, 7.06512E+05f, 6.72055E+05f, 6.39279E+05f,
    6.08101E+05f, 5.78444E+05f, 5.50232E+05f, 5.23397E+05f, 4.97871E+05f, 4.50492E+05f,
    4.07622E+05f, 3.87742E+05f, 3.68832E+05f, 3.33733E+05f, 3.01974E+05f, 2.98491E+05f,
    2.97211E+05f, 2.94518E+05f, 2.87247E+05f, 2.73237E+05f, 2.47235E+05f, 2.35177E+05f,
    2.23708E+05f, 2.12797E+05f, 2.02419E+05f, 1.92547E+05f, 1.83156E+05f, 1.74224E+05f,
    1.65727E+05f, 1.57644E+05f, 1.49956E+05f, 1.42642E+05f, 1.35686E+05f, 1.29068E+05f,
    1.22773E+05f, 1.16786E+05f, 1.11090E+05f, 9.80366E+04f, 8.65169E+04f, 8.25034E+04f,
    7.94987E+04f, 7.19981E+04f, 6.73794E+04f, 5.65622E+04f, 5.24752E+04f, 4.63092E+04f,
    4.08677E+04f, 3.43067E+04f, 3.18278E+04f, 2.85011E+04f, 2.70001E+04f, 2.60584E+04f,
    2.47875E+04f, 2.41755E+04f, 2.35786E+04f, 2.18749E+04f, 1.93045E+04f, 1.50344E+04f,
    1.17088E+04f, 1.05946E+04f, 9.11882E+03f, 7.10174E+03f, 5.53084E+03f, 4.30742E+03f,
    3.70744E+03f, 3.35463E+03f, 3.03539E+03f, 2.74654E+03f, 2.61259E+03f, 2.48517E+03f,
    2.24867E+03f, 2.03468E+03f, 1.58461E+03f, 1.23410E+03f, 9.61116E+02f, 7.48518E+02f,
    5.82947E+02f, 4.53999E+02f, 3.53575E+02f, 2.75364E+02f, 2.14454E+02f, 1.67017E+02f,
    1.30073E+02f, 1.01301E+02f, 7.88932E+01f, 6.14421E+01f, 4.78512E+01f, 3.72665E+01f,
    2.90232E+01f, 2.26033E+01f, 1.76035E+01f, 1.37096E+01f, 1.06770E+01f, 8.31529E+00f,
    6.47595E+00f, 5.04348E+00f, 3.92786E+00f, 3.05902E+00f, 2.38237E+00f, 1.85539E+00f,
    1.44498E+00f, 1.12535E+00f, 8.76425E-01f, 6.82560E-01f, 5.31578E-01f, 4.13994E-01f,
    1.00001E-01f, 1.00001E-05f};

namespace {

// Lethargy is ln(kE0 / E), so it is zero at 10 MeV and negative above: the table's top boundary,
// 1.96403E+07, has about -0.675.
constexpr long double kE0 = 1.0e7L;

// Here n is the number of groups, so the last comparison reads boundary n + 1. Equal neighbours
// pass, and so does a NaN, since it compares false; check_energies catches the NaN.
void check_decreasing(const std::vector<float>& E, int n, const char* text) {
  for (int k = 1; k <= n; ++k)
    if (at(E, k + 1) > at(E, k)) stop(text);
}

void check_increasing(const std::vector<float>& U, int n) {
  for (int k = 1; k <= n; ++k)
    if (at(U, k + 1) < at(U, k)) stop("INPUT LETHARGIES NOT IN INCREASING ORDER");
}

// to_chars gives the shortest text that reads back as the same float and writes no terminating
// zero, so the string is built up to the returned end.
std::string shown(float x) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, x).ptr);
}

// Lethargies, the union grid and the collapse weights are defined for
// positive, finite energies only. `what` and `where` name boundary k ("input
// boundary", " on cova.lib"); `cards`, when given, are the lethargies that the
// energies were computed from.
void check_energies(const std::vector<float>& E, int n, const std::string& what,
                    const std::string& where, const std::vector<float>* cards = nullptr) {
  for (int k = 1; k <= n; ++k) {
    const float e = at(E, k);
    // A NaN fails e > 0 and so reaches the message along with zero, negative and infinite values.
    if (e > 0 && std::isfinite(e)) continue;
    std::string value = cards
                            ? shown(at(*cards, k)) + ", which gives the energy " + shown(e) + " eV"
                            : shown(e) + " eV";
    stop("INPUT ERROR: " + what + " " + std::to_string(k) + where + " is " + value +
         "; group energies must be positive and finite");
  }
}

// Merge of the two non-increasing boundary lists; a common boundary once.
int union_grid(Grid& a, int IGO1, int IGM1) {
  // Merging X = 10, 5, 1 with XF = 10, 3, 1 gives XU = 10, 5, 3, 1 and returns 4. With no common
  // boundary XU must hold IGO1 + IGM1 values.
  int i = 1, j = 1, k = 1;
  while (i <= IGO1 && j <= IGM1) {
    float x = at(a.X, i), xf = at(a.XF, j);
    if (x > xf) {
      at(a.XU, k) = x;
      ++i;
    } else if (x == xf) {
      at(a.XU, k) = x;
      ++i;
      ++j;
    } else {
      at(a.XU, k) = xf;
      ++j;
    }
    ++k;
  }
  // One list is used up by now, so at most one of these two loops copies anything.
  for (; j <= IGM1; ++j, ++k) at(a.XU, k) = at(a.XF, j);
  for (; i <= IGO1; ++i, ++k) at(a.XU, k) = at(a.X, i);
  return k - 1;
}

void warn_outside(TextOut& L, int group) {
  write(L,
        "('0*** WARNING: GROUP',I4,' NOT WITHIN INPUT ENERGY RANGE. CORRELATIONS OF NEAREST GROUP "
        "ASSUMED')",
        {group});
}

// IG(k): the input group of union group k, negative below the input range.
void input_group_map(Grid& a, TextOut& L) {
  const int NU = a.NU, IGO = a.IGO;
  auto IG = [&](int k) -> int& { return at(a.IG, k); };
  int J = 1;
  for (int k = 1; k <= NU; ++k) {
    if (at(a.XU, k) > at(a.X, 1)) warn_outside(L, k);
    IG(k) = J;
    // The union group ends above the lower boundary of input group J, so the next one still lies
    // in J.
    if (at(a.XU, k + 1) > at(a.X, J + 1)) continue;
    // XU contains the input boundaries, so a union group normally ends beyond X(J + 1) only when J
    // is the last input group and the range has been left.
    if (at(a.XU, k + 1) < at(a.X, J + 1)) IG(k) = -J;
    if (k == NU) break;
    // The next union group lies wholly below the input range: J stays, so that group takes the
    // nearest input group. The read of k + 2 stays within XU because k = NU has already left the
    // loop.
    if (at(a.XU, k + 2) < at(a.X, IGO + 1)) {
      warn_outside(L, k + 1);
      continue;
    }
    ++J;
    // Only equal neighbouring boundaries take J past the input groups; the next
    // step would look past the last boundary.
    if (J > IGO) stop(" DIMENSIONS EXCEEDED IN READIN 649");
  }
  // The last union group keeps a positive IGO even below the input range. With X = 10, 5, 1 and XF
  // = 10, 0.5, 0.1 the map ends as 1, 2, -2, 2.
  int last = at(a.IG, NU);
  if (last == IGO || last == -IGO) IG(NU) = IGO;
}

int first_output_union_group(const Grid& a, int NUB) {
  // Exact comparison works because union_grid copies the boundaries unchanged. Union groups before
  // the one found lie above the output range and enter no output group.
  for (int m = 1; m <= NUB; ++m)
    if (at(a.XU, m) == at(a.XF, 1)) return m;
  return NUB;  // not reached: XF(1) is one of the union boundaries
}

void output_group_counts(Grid& a) {
  // Each output group starts where the one before ended, so the counts alone fix the ranges from
  // IST on. XU = 10, 5, 3, 1 with XF = 10, 3, 1 gives IC = 2, 1.
  const int NU = a.NU;
  int M = a.IST;
  for (int i = 1; i <= a.IGM; ++i) {
    int count = 0;
    int m = M;
    for (; m <= NU; ++m) {
      ++count;
      if (at(a.XU, m + 1) == at(a.XF, i + 1)) break;
    }
    at(a.IC, i) = count;
    M = m + 1;
  }
}

}  // namespace

// Needs positive, finite energies, so callers check them first. The logarithm is taken in long
// double and rounded to float once.
void leta(std::span<const float> E, std::span<float> U, int N) {
  for (std::size_t k = 0; k < static_cast<std::size_t>(N); ++k)
    U[k] = static_cast<float>(std::log(kE0 / static_cast<long double>(E[k])));
}

void energy(std::span<float> E, std::span<const float> U, int N) {
  for (std::size_t k = 0; k < static_cast<std::size_t>(N); ++k) {
    // The exponential is rounded to float before the division, which can affect the last digits of
    // E. Equal lethargies still give identical energies, which union_grid needs to recognise a
    // common boundary.
    float W = static_cast<float>(std::exp(static_cast<double>(U[k])));
    E[k] = static_cast<float>(static_cast<double>(kE0) / static_cast<double>(W));
  }
}

void check_energy_boundaries(Grid& a, std::string_view covariance_file) {
  check_decreasing(a.X, a.IGO, "INPUT ENERGIES NOT IN DECREASING ORDER");
  check_decreasing(a.XF, a.IGM, "OUTPUT ENERGIES NOT IN DECREASING ORDER");
  // This must come before leta, which would otherwise take the logarithm for a zero or negative
  // energy.
  check_energies(a.X, a.IGO1, "input boundary", " on " + std::string(covariance_file));
  check_energies(a.XF, a.IGM1, "output energy", "");
  leta(a.X, a.XOL, a.IGO1);
  leta(a.XF, a.XNL, a.IGM1);
}

void merge_structures(Grid& a, bool debug, TextOut& L) {
  // The order matters: the input map needs XU and NU, and the output counts need IST as well.
  a.NUB = union_grid(a, a.IGO1, a.IGM1);
  a.NU = a.NUB - 1;
  leta(a.XU, a.XUNL, a.NUB);

  input_group_map(a, L);

  a.IST = first_output_union_group(a, a.NUB);
  if (debug) write(L, "('0 COLLAPSING STARTS AT UNION GROUP ',I6)", {a.IST});

  output_group_counts(a);
}

void readin(const Controls& controls, Grid& a, TextIn& deck, TextOut& L,
            std::string_view covariance_file) {
  // With NSW1 other than 0 the input energies must already be in X; the driver has them read from
  // the covariance file before this call.
  if (controls.NSW1 != 0) {
    if (controls.NSW1 == 2) {
      // The copy needs room for 176 values in XF; read_controls sets IGM to 175 for this choice.
      std::ranges::copy(kVitJ175, a.XF.begin());
    } else {
      read_free(deck, {std::span(a.XF).first(static_cast<std::size_t>(a.IGM1))});
    }
    check_energy_boundaries(a, covariance_file);
  } else {
    read_free(deck, {std::span(a.XOL).first(static_cast<std::size_t>(a.IGO1))});
    read_free(deck, {std::span(a.XNL).first(static_cast<std::size_t>(a.IGM1))});
    // Rising lethargy means falling energy, so this check stands in for check_decreasing on the
    // card path.
    check_increasing(a.XOL, a.IGO);
    check_increasing(a.XNL, a.IGM);
    energy(a.X, a.XOL, a.IGO1);
    energy(a.XF, a.XNL, a.IGM1);
    // Finite lethargies can still give unusable energies: at -110 the exponential rounds to zero
    // as a float and the energy becomes infinite. The card values are passed along so the message
    // can show what was typed.
    check_energies(a.X, a.IGO1, "input lethargy", "", &a.XOL);
    check_energies(a.XF, a.IGM1, "output lethargy", "", &a.XNL);
  }

  if (controls.debug()) {
    write(L, "('1     GRP. INPUT ENERGY IN. LETHARGY OUTP. ENERGY',' OUT. LETHARGY')", {});
    std::array<RealSlot, 4> slots{
        {{a.X, a.IGO1}, {a.XOL, a.IGO1}, {a.XF, a.IGM1}, {a.XNL, a.IGM1}}};
    wot8(slots, L);
  }

  merge_structures(a, controls.debug(), L);
}

}  // namespace cov::regrid
