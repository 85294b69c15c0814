/*
 * Supplies reactor weight spectra in two forms: one worked out from a three-part formula, the
 * others held as constant point lists and handed to Table. For the formula, point values and
 * integrals come from separate functions that share only the constants at the top, so a change to
 * a part's shape or limits must be made in both. An integral is split at the two breaks and summed
 * from differences of antiderivatives, with no numerical quadrature. The lists rely on Table for
 * interpolation and integration. Each factory call returns a new object that the caller owns.
 */
#include "flux/njoy.hpp"

#include <cmath>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

namespace cov::flux {

namespace {

// iwt = 6, the constants of errorr.f90 (egtwtf).
constexpr double kTt = 0.054;         // thermal temperature, eV
constexpr double kBb = 2 * kTt;       // end of the Maxwellian, eV
// This scale makes the 1/E part nearly meet its neighbours: at 0.108 eV it and the Maxwellian both
// give about 0.014616, and at 2.1 MeV it and the fission part both give about 7.517e-10. Changing
// one scale alone opens a larger jump.
constexpr double kWt6b = 1.57855e-3;  // 1/E part
constexpr double kFission = 2.1e6;    // start of the fission part, eV
constexpr double kC1 = 2.32472e-12;   // fission spectrum sqrt(E) exp(-E / kT1)
constexpr double kT1 = 1.4e6;
constexpr double kC2 = 2.51697e-11;  // fusion peak exp(p)
constexpr double kD = 2.5e4;         // p = -(sqrt(E / kD) - sqrt(kE0 / kD))^2 / 2
constexpr double kE0 = 1.407e7;
constexpr double kPLowest = -89;  // the fusion term counts only where p > -89

// The fusion peak in t = sqrt(E / kD): exp(-(t - t0)^2 / 2), counted for
// |t - t0| < kWidth.
const double kT0 = std::sqrt(kE0 / kD);
const double kWidth = std::sqrt(-2 * kPLowest);

double maxwellian(double E) { return E * std::exp(-E / kTt); }
double fission(double E) {
  // Here t is already the distance from the peak, called u in fusion_integral(). It is 0 at 14.07
  // MeV, where p = 0 and the fusion term has its full height kC2.
  const double t = std::sqrt(E / kD) - kT0;
  const double p = -t * t / 2;
  return kC1 * std::sqrt(E) * std::exp(-E / kT1) + (p > kPLowest ? kC2 * std::exp(p) : 0.0);
}

// Antiderivatives of the three parts.
double maxwellian_integral(double a, double b) {
  // The derivative is -kTt exp(-E / kTt) + (E + kTt) exp(-E / kTt), which leaves E exp(-E / kTt),
  // the value maxwellian() returns.
  auto F = [](double E) { return -kTt * (E + kTt) * std::exp(-E / kTt); };
  return F(b) - F(a);
}
// sqrt(E) exp(-E / T): -T^1.5 (sqrt(pi) / 2 erfc(s) + s exp(-s^2)), s = sqrt(E / T).
double fission_integral(double a, double b) {
  auto F = [](double E) {
    const double s = std::sqrt(E / kT1);
    // Written with erfc, F tends to 0 at high energy, so an interval far above kT1 is not the
    // small difference of two values close to the same constant.
    return -std::pow(kT1, 1.5) *
           (std::sqrt(std::numbers::pi) / 2 * std::erfc(s) + s * std::exp(-s * s));
  };
  return kC1 * (F(b) - F(a));
}
// exp(-(t - t0)^2 / 2) dE with E = kD t^2: 2 kD (-exp(-u^2 / 2) + t0 sqrt(pi / 2) erf(u / sqrt 2)),
// u = t - t0, over the part of [a, b] where |u| < kWidth.
double fusion_integral(double a, double b) {
  // The limits are clipped to the range where fission() counts the peak; the lower one can only be
  // raised and the upper one only lowered.
  const double u1 = std::max(std::sqrt(a / kD) - kT0, -kWidth);
  const double u2 = std::min(std::sqrt(b / kD) - kT0, kWidth);
  // An interval wholly outside the peak's range leaves crossed limits. From 2.1 to 2.5 MeV, u2 is
  // about -13.72 while u1 is clipped to -13.34, and the result is 0.
  if (!(u2 > u1)) return 0;
  auto F = [](double u) {
    return 2 * kD *
           (-std::exp(-u * u / 2) +
            kT0 * std::sqrt(std::numbers::pi / 2) * std::erf(u / std::numbers::sqrt2));
  };
  return kC2 * (F(u2) - F(u1));
}

class NjoyIwt6 : public Spectrum {
 public:
  // NJOY gives the left value at a break itself.
  double at(double E) const override {
    // The tests must stay in rising order, since each later one relies on the earlier having
    // failed: 0.108 eV itself is Maxwellian, and the next double above it is 1/E.
    if (E <= kBb) return maxwellian(E);
    if (E <= kFission) return kWt6b / E;
    return fission(E);
  }
  double integral(double a, double b) const override {
    // Each part is integrated only over its own share of [a, b]. From 0.1 to 0.12 eV the
    // Maxwellian covers 0.1 to 0.108, about 1.213e-4, and the 1/E part adds 1.57855e-3 ln(0.12 /
    // 0.108), about 1.663e-4; the third part is not reached.
    double sum = 0;
    if (a < kBb) sum += maxwellian_integral(a, std::min(b, kBb));
    if (b > kBb && a < kFission) sum += kWt6b * std::log(std::min(b, kFission) / std::max(a, kBb));
    if (b > kFission) {
      const double lo = std::max(a, kFission);
      sum += fission_integral(lo, b) + fusion_integral(lo, b);
    }
    return sum;
  }
  std::string name() const override { return "njoy-iwt-6"; }
};

// iwt = 5, EPRI-CELL LWR spectrum: 88 points (data/iwt-05.txt)
const Point kIwt5[] = {
    {1e-05, 0.000525},
    {0.009, 0.355},
    {0.016, 0.552},
    {0.024, 0.712},
    {0.029, 0.785},
    {0.033, 0.829},
    {0.043, 0.898},
    {0.05, 0.918},
    {0.054, 0.921},
    {0.059, 0.918},
    {0.07, 0.892},
    {0.09, 0.799},
    {0.112, 0.686},
    {0.14, 0.52},
    {0.17, 0.383},
    {0.21, 0.252},
    {0.3, 0.108},
    {0.4, 0.0687},
    {0.49, 0.051},
    {0.57, 0.0437},
    {0.6, 0.0413},
    {1.0, 0.024914},
    {1010.0, 3.7829e-05},
    {20000.0, 2.2257e-06},
    {30700.0, 1.5571e-06},
    {60700.0, 9.1595e-07},
    {120000.0, 5.7934e-07},
    {201000.0, 4.3645e-07},
    {283000.0, 3.8309e-07},
    {356000.0, 3.6926e-07},
    {377000.0, 3.4027e-07},
    {399000.0, 2.7387e-07},
    {442000.0, 1.0075e-07},
    {474000.0, 2.1754e-07},
    {502000.0, 2.6333e-07},
    {540000.0, 3.0501e-07},
    {650000.0, 2.9493e-07},
    {770000.0, 2.5005e-07},
    {900000.0, 2.1479e-07},
    {941000.0, 1.7861e-07},
    {1000000.0, 9.1595e-08},
    {1050000.0, 1.1518e-07},
    {1120000.0, 1.3648e-07},
    {1190000.0, 1.5479e-07},
    {1210000.0, 1.5022e-07},
    {1310000.0, 6.8696e-08},
    {1400000.0, 1.2182e-07},
    {2220000.0, 5.9033e-08},
    {2350000.0, 9.1595e-08},
    {2630000.0, 3.9981e-08},
    {3000000.0, 3.1142e-08},
    {4000000.0, 1.7073e-08},
    {5000000.0, 9.0679e-09},
    {6000000.0, 4.7153e-09},
    {8000000.0, 1.2276e-09},
    {10000000.0, 3.0953e-10},
    {12570000.0, 2.4619e-10},
    {12600000.0, 3.4731e-10},
    {12700000.0, 1.0357e-09},
    {12800000.0, 2.8436e-09},
    {12900000.0, 7.191e-09},
    {13000000.0, 1.6776e-08},
    {13100000.0, 3.6122e-08},
    {13200000.0, 7.1864e-08},
    {13300000.0, 1.3222e-07},
    {13400000.0, 2.2511e-07},
    {13500000.0, 3.5512e-07},
    {13600000.0, 5.1946e-07},
    {13700000.0, 7.0478e-07},
    {13800000.0, 8.8825e-07},
    {13900000.0, 1.0408e-06},
    {14070000.0, 1.154e-06},
    {14200000.0, 1.087e-06},
    {14300000.0, 9.5757e-07},
    {14400000.0, 7.7804e-07},
    {14500000.0, 6.0403e-07},
    {14600000.0, 4.3317e-07},
    {14700000.0, 2.9041e-07},
    {14800000.0, 1.8213e-07},
    {14900000.0, 1.0699e-07},
    {15000000.0, 5.8832e-08},
    {15100000.0, 3.0354e-08},
    {15200000.0, 1.4687e-08},
    {15300000.0, 6.6688e-09},
    {15400000.0, 2.845e-09},
    {15500000.0, 1.1406e-09},
    {15676000.0, 1.978e-10},
    {20000000.0, 1.5477e-10},
};

// iwt = 8, thermal - 1/E - fast reactor - fission + fusion: 29 points (data/iwt-08.txt)
const Point kIwt8[] = {
    {0.000139, 0.000751516},   {0.01, 0.049736},          {0.02, 0.0754488},
    {0.04, 0.107756},          {0.06, 0.11052},           {0.08, 0.101542},
    {0.1, 0.0884511},          {61.4, 0.000144057},       {78.893, 0.000217504},
    {312.03, 0.00127278},      {1795.6, 0.00236546},      {8047.3, 0.00114311},
    {46309.0, 0.000387734},    {161630.0, 0.000125319},   {639280.0, 2.07541e-05},
    {2865000.0, 2.16111e-06},  {4723700.0, 7.48998e-07},  {10000000.0, 5.73163e-08},
    {12790000.0, 9.40528e-09}, {12900000.0, 9.73648e-09}, {13550000.0, 9.85038e-08},
    {13750000.0, 1.76388e-07}, {13950000.0, 2.39801e-07}, {14070000.0, 2.51963e-07},
    {14190000.0, 2.39298e-07}, {14390000.0, 1.76226e-07}, {14590000.0, 9.92422e-08},
    {15550000.0, 1.50737e-09}, {20000000.0, 7.25e-11},
};

// iwt = 9, CLAW (ERRORR's table): 47 points (data/iwt-09.txt)
const Point kIwt9[] = {
    {0.000139, 3019000.0}, {0.0005, 10700000.0},  {0.001, 20980000.0},   {0.005, 89390000.0},
    {0.01, 146380000.0},   {0.025, 200800000.0},  {0.04, 176350000.0},   {0.05, 147800000.0},
    {0.1, 40000000.0},     {0.14, 11300000.0},    {0.15, 7600000.0},     {0.414, 2790000.0},
    {1.13, 1020000.0},     {3.06, 377000.0},      {8.32, 139000.0},      {22.6, 51100.0},
    {61.4, 18800.0},       {167.0, 6910.0},       {454.0, 2540.0},       {1235.0, 935.0},
    {3350.0, 345.0},       {9120.0, 126.6},       {24800.0, 46.5},       {67600.0, 17.1},
    {184000.0, 6.27},      {303000.0, 3.88},      {500000.0, 3.6},       {823000.0, 2.87},
    {1353000.0, 1.75},     {1738000.0, 1.13},     {2232000.0, 0.73},     {2865000.0, 0.4},
    {3680000.0, 0.205},    {6070000.0, 0.039},    {7790000.0, 0.0163},   {10000000.0, 0.0065},
    {12000000.0, 0.0076},  {13000000.0, 0.0123},  {13500000.0, 0.0264},  {14000000.0, 0.114},
    {14100000.0, 0.114},   {14200000.0, 0.101},   {14300000.0, 0.065},   {14600000.0, 0.0149},
    {15000000.0, 0.004},   {16000000.0, 0.00154}, {17000000.0, 0.00085},
};

// N is deduced from the array, so points can be added to a list without a count to update. The
// points are copied into the Table, whose constructor throws if an energy is below the one before
// it; a misordered list therefore shows up when the table is requested, not at compile time.
template <std::size_t N>
std::unique_ptr<Table> table(int iwt, const Point (&points)[N]) {
  return std::make_unique<Table>("njoy-iwt-" + std::to_string(iwt),
                                 std::vector<Point>(std::begin(points), std::end(points)),
                                 Law::LogLog, TableEnd::NjoyTail);
}

}  // namespace

std::unique_ptr<Spectrum> njoy_iwt6() { return std::make_unique<NjoyIwt6>(); }

// The result must be checked before use: 6 also gives null, because that spectrum is a formula and
// comes from njoy_iwt6().
std::unique_ptr<Table> njoy_table(int iwt) {
  switch (iwt) {
    case 5:
      return table(5, kIwt5);
    case 8:
      return table(8, kIwt8);
    case 9:
      return table(9, kIwt9);
  }
  return nullptr;
}

}  // namespace cov::flux
