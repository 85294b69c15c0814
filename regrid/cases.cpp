#include "regrid/cases.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "records/column_major.hpp"
#include "records/layout.hpp"
#include "records/messages.hpp"
#include "regrid/listing.hpp"
#include "runtime/stop.hpp"

namespace cov::regrid {

namespace {

constexpr int kMaxEntryCards = 2000;
constexpr float kPercent = 0.01f;

using Matrix = ColumnMajor<float>;

// value * a * b, left to right in extended precision, rounded once.
float product(float value, float a, float b) {
  return static_cast<float>(static_cast<long double>(value) * a * b);
}

void diagonal_deviations(InputCase& a, int IGO) {
  const Matrix cov(a.COV, IGO);
  for (int i = 1; i <= IGO; ++i) {
    float sd = std::sqrt(cov(i, i));
    at(a.STD1, i) = sd;
    at(a.STD2, i) = sd;
  }
}

// Vector `v` of a case, its first n values.
std::span<float> first(std::vector<float>& v, int n) {
  return std::span(v).first(static_cast<std::size_t>(n));
}

// ---- file input --------------------------------------------------------

bool read_file_case(const CaseSources& in, const Material& m, InputCase& c) {
  float T = 0;
  tajm(T);
  write(in.listing,
        "(/' RELATIVE COVARIANCE ( MAT-',I6,'  , MT',I4,'/MT',I4,' )',11X,F9.3,'S'/1X,50('-')//)",
        {m.MATD, c.MT, c.MT1});
  return in.file->read_case(m, in.controls.IGO, c, in.listing);
}

// ---- card input --------------------------------------------------------

// Standard deviations in percent, IGO values of (6F12.5), listed as read.
void read_percent_card_vector(TextIn& deck, std::vector<float>& into, int IGO) {
  read(deck, "(6F12.5)", {first(into, IGO)});
}

void list_as_read(TextOut& L, std::vector<float>& v, int n) {
  write(L, "(1(1X,1P10E10.3))", {std::span<const float>(first(v, n))});
}

void scale_percent(std::vector<float>& v, int n) {
  for (float& x : first(v, n)) x *= kPercent;
}

// Entry cards: NW entries (row group, column group, value) per card, echoed as
// read; the first entry with a value of exactly 0 ends them. `take` receives
// each entry before it.
template <class Take>
void read_entry_cards(const CaseSources& in, int ICAS, LayoutLiteral layout_text, int NW,
                      Take take) {
  TextIn& deck = in.deck;
  TextOut& L = in.listing;
  const int IGO = in.controls.IGO;
  std::array<int, 6> row{}, col{};
  std::array<float, 6> value{};
  std::vector<In> items;
  std::vector<Out> echo;
  for (int e = 0; e < NW; ++e) {
    std::size_t u = static_cast<std::size_t>(e);
    items.insert(items.end(), {In(row[u]), In(col[u]), In(value[u])});
  }
  const Layout& card = layout(layout_text);
  for (int n = 1; n <= kMaxEntryCards; ++n) {
    read(deck, card, items);
    echo.clear();
    for (int e = 0; e < NW; ++e) {
      std::size_t u = static_cast<std::size_t>(e);
      echo.insert(echo.end(), {Out(row[u]), Out(col[u]), Out(value[u])});
    }
    write(L, layout("(6(2I4,1PE10.2))"), echo);
    for (int e = 0; e < NW; ++e) {
      std::size_t u = static_cast<std::size_t>(e);
      if (value[u] == 0.0f) return;
      for (int group : {row[u], col[u]}) {
        if (group < 1 || group > IGO) {
          stop("INPUT ERROR: case " + std::to_string(ICAS) + ", entry card " + std::to_string(n) +
               ": group " + std::to_string(group) +
               " is outside 1 to IGO = " + std::to_string(IGO));
        }
      }
      take(row[u], col[u], value[u]);
    }
  }
}

void read_full_matrix_free(TextIn& deck, std::vector<float>& m, int IGO) {
  read_free(deck, {first(m, IGO * IGO)});
}

void read_card_case(const CaseSources& in, int ICAS, Material& m, CaseList& cases, InputCase& a) {
  TextIn& deck = in.deck;
  TextOut& L = in.listing;
  const int IGO = in.controls.IGO;
  std::size_t k = static_cast<std::size_t>(ICAS - 1);
  const Matrix cov(a.COV, IGO);

  read(deck, "(20A4)", {In::pieces(a.TIT2, 4)});
  write(L, "('1',30X,20A4////)", {Out::pieces(a.TIT2, 4)});
  read_free(deck, {m.MATD, m.AWR, cases.MTS[k], cases.MTS2[k]});
  if (cases.MTS2[k] == 0) cases.MTS2[k] = cases.MTS[k];
  a.MT = cases.MTS[k];
  a.MT1 = cases.MTS2[k];
  float unused = 0;
  read_free(deck, {unused, a.ITYP});
  if (a.ITYP < 0 || a.ITYP > 5) {
    stop("INPUT ERROR: case " + std::to_string(ICAS) + ": ITYP = " + std::to_string(a.ITYP) +
         " is not one of the card layouts 0 to 5");
  }

  switch (a.ITYP) {
    case 0:
      std::ranges::fill(a.COV, 0.0f);
      read_entry_cards(in, ICAS, "(4(2I4,E10.2))", 4, [&](int i, int j, float value) {
        cov(i, j) = value;
        cov(j, i) = value;
      });
      diagonal_deviations(a, IGO);
      break;
    case 1:
    case 2: {
      read_percent_card_vector(deck, a.STD1, IGO);
      write(L, "('0',' INPUT UNCERTAINTIES'//)", {});
      list_as_read(L, a.STD1, IGO);
      if (a.ITYP == 2) {
        read_percent_card_vector(deck, a.STD2, IGO);
        write(L, "('0',' DEVIAZIONI STANDARD INPUT - VARIABILE  COLONNA'///)", {});
        list_as_read(L, a.STD2, IGO);
        scale_percent(a.STD2, IGO);
      }
      scale_percent(a.STD1, IGO);
      if (a.ITYP == 1) {
        std::ranges::copy(first(a.STD1, IGO), a.STD2.begin());
      }
      std::ranges::fill(a.COV, 0.0f);
      write(L, "('0',' CORRELATIONS'//)", {});
      bool mirror = a.ITYP == 1;
      read_entry_cards(in, ICAS, "(6(2I3,F6.3))", 6, [&](int i, int j, float value) {
        if (mirror && i == j) return;
        float c = product(value, at(a.STD1, i), at(a.STD2, j));
        cov(i, j) = c;
        if (mirror) cov(j, i) = c;
      });
      if (mirror) {
        for (int i = 1; i <= IGO; ++i) cov(i, i) = product(1.0f, at(a.STD1, i), at(a.STD2, i));
        diagonal_deviations(a, IGO);
      }
      break;
    }
    case 3:
      read_full_matrix_free(deck, a.COV, IGO);
      diagonal_deviations(a, IGO);
      break;
    case 4:
    case 5: {
      read_free(deck, {first(a.STD1, IGO)});
      read_free(deck, {first(a.STD2, IGO)});
      scale_percent(a.STD1, IGO);
      scale_percent(a.STD2, IGO);
      if (in.controls.debug()) {
        std::array<RealSlot, 2> slots{{{a.STD1, IGO}, {a.STD2, IGO}}};
        wot8(slots, L);
      }
      if (a.ITYP == 4) {
        read(deck, "(6E13.6)", {first(a.COV, IGO * IGO)});
      } else {
        read_full_matrix_free(deck, a.CORR, IGO);
        const Matrix corr(a.CORR, IGO);
        for (int j = 1; j <= IGO; ++j)
          for (int i = 1; i <= IGO; ++i)
            cov(i, j) = product(at(a.STD1, i), corr(i, j), at(a.STD2, j));
      }
      break;
    }
  }
}

void list_input(const InputCase& a, int IGO, TextOut& L) {
  write(L, "('0','INPUT RELATIVE COVARIANCE MATRIX '///)", {});
  wot(a.COV, IGO, IGO, L);
  write(L, "('0','INPUT CORRELATION MATRIX '///)", {});
  wot(a.CORR, IGO, IGO, L);
  write(L, "('0',' INPUT UNCERTAINTIES'//)", {});
  std::array<RealSlot, 2> slots{{{a.STD1, IGO}, {a.STD2, IGO}}};
  wot8(slots, L);
}

// cov / (s1 x s2) rounded once to a 4-byte real, as the quotient in
// extended precision rounds. The product of two 4-byte reals is exact in
// double precision, and the double quotient q = cov / d is the exact one
// correctly rounded. A 4-byte result that rounds q in the normal range is
// the correctly rounded one unless q is exactly halfway between two 4-byte
// reals: every such halfway point is a double, so q lies strictly on the
// same side of each as the exact quotient does. The extended quotient
// rounds to the same 4-byte real then: were it a halfway point, the exact
// quotient would lie within half its ulp of that double, and q would be it.
// Halfway cases and quotients outside the normal range (but zero, which
// has the same sign either way) are left to the extended division.
float quotient(double q, float cov, float s1, float s2) {
  const double size = std::fabs(q);
  if (size >= std::numeric_limits<float>::min() && size <= std::numeric_limits<float>::max()) {
    constexpr std::uint64_t kDropped = (std::uint64_t{1} << 29) - 1;  // the 29 bits a float drops
    constexpr std::uint64_t kHalf = std::uint64_t{1} << 28;
    if ((std::bit_cast<std::uint64_t>(q) & kDropped) != kHalf) return static_cast<float>(q);
  } else if (q == 0.0) {
    return static_cast<float>(q);
  }
  return static_cast<float>(static_cast<long double>(cov) / (static_cast<long double>(s1) * s2));
}

// The double quotients cov(i) / (s1(i) x s2) of a column, i from 0 (those of
// a zero s1(i) are not used).
void column_quotients(const float* __restrict cov, const float* __restrict s1, float s2,
                      double* __restrict q, std::size_t n) {
  constexpr std::size_t kBlock = 4;  // a fixed inner count, which the compiler vectorises
  std::size_t i = 0;
  for (; i + kBlock <= n; i += kBlock)
    for (std::size_t k = i; k < i + kBlock; ++k)
      q[k] = static_cast<double>(cov[k]) / (static_cast<double>(s1[k]) * s2);
  for (; i < n; ++i) q[i] = static_cast<double>(cov[i]) / (static_cast<double>(s1[i]) * s2);
}

}  // namespace

void derive_correlations(InputCase& a, int IGO) {
  const std::size_t n = static_cast<std::size_t>(IGO);
  // The loops below index the arrays directly.
  if (IGO < 0 || a.COV.size() < n * n || a.CORR.size() < n * n || a.STD1.size() < n ||
      a.STD2.size() < n) {
    throw std::logic_error("derive_correlations: the arrays of the case are smaller than IGO");
  }
  std::vector<double> q(n);
  for (std::size_t j = 0; j < n; ++j) {
    const float* cov = a.COV.data() + j * n;
    float* corr = a.CORR.data() + j * n;
    const float s2 = a.STD2[j];
    if (s2 == 0.0f) {
      std::fill(corr, corr + n, 0.0f);
      continue;
    }
    column_quotients(cov, a.STD1.data(), s2, q.data(), n);
    for (std::size_t i = 0; i < n; ++i) {
      const float s1 = a.STD1[i];
      corr[i] = s1 != 0.0f ? quotient(q[i], cov[i], s1, s2) : 0.0f;
    }
  }
}

void too_many_cases(TextOut& listing, int NCAS) {
  write(listing, "(/' *** error message from readin ***')", {});
  stop(103, write_message(listing, "(' number of MT/MT2 exceeded.'/' maxmt=',I6,'   NCAS=',I6)",
                          {maxmt, NCAS}));
}

void expand_case_list(CaseList& cases, TextOut& listing) {
  // A negative count reads no reactions and makes no cases.
  long long n = std::max(cases.NCAS, 0);
  long long pairs = n * (n + 1) / 2;
  if (pairs > maxmt) too_many_cases(listing, static_cast<int>(pairs));
  std::vector<int> MT(cases.MTS2.begin(), cases.MTS2.begin() + n);
  std::size_t k = 0;
  for (std::size_t i = 0; i < MT.size(); ++i) {
    for (std::size_t j = i; j < MT.size(); ++j, ++k) {
      cases.MTS[k] = MT[i];
      cases.MTS2[k] = MT[j];
    }
  }
  cases.NCAS = static_cast<int>(pairs);
}

void tajm(float& T) { T = 0.0f; }

bool read_input_case(const CaseSources& in, int ICAS, Material& material, CaseList& cases,
                     InputCase& c) {
  write_free(in.listing, {"N=", ICAS});
  if (in.controls.file_input()) {
    const std::size_t k = static_cast<std::size_t>(ICAS - 1);
    c.MT = cases.MTS[k];
    c.MT1 = cases.MTS2[k];
    return read_file_case(in, material, c);
  }
  read_card_case(in, ICAS, material, cases, c);
  return true;
}

void finish_input_case(const Controls& controls, InputCase& c, TextOut& listing) {
  derive_correlations(c, controls.IGO);
  if (controls.IPRT != 0) list_input(c, controls.IGO, listing);
}

bool readit(const CaseSources& in, int ICAS, Material& material, CaseList& cases, InputCase& c) {
  if (!read_input_case(in, ICAS, material, cases, c)) return false;
  finish_input_case(in.controls, c, in.listing);
  return true;
}

}  // namespace cov::regrid
