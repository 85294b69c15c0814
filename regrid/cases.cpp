#include "regrid/cases.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "readers/boxer.hpp"
#include "readers/coverx.hpp"
#include "records/layout.hpp"
#include "records/stop.hpp"
#include "regrid/listing.hpp"

namespace cov::regrid {

namespace {

constexpr int kMaxEntryCards = 2000;
constexpr float kPercent = 0.01f;

struct Matrix {
  RealView m;
  int n;
  Matrix(RealView view, int order) : m(view), n(order) {}
  float get(int i, int j) const { return m.get(index(i, j)); }
  void set(int i, int j, float v) const { m.set(index(i, j), v); }
  std::size_t index(int i, int j) const {
    return static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(n) +
           static_cast<std::size_t>(i - 1);
  }
};

float at(RealView v, int k) { return v.get(static_cast<std::size_t>(k - 1)); }
void put(RealView v, int k, float x) { v.set(static_cast<std::size_t>(k - 1), x); }

// value * a * b, left to right in extended precision, rounded once.
float product(float value, float a, float b) {
  return static_cast<float>(static_cast<long double>(value) * a * b);
}

void diagonal_deviations(const Arrays& a, int IGO) {
  Matrix cov(a.COV, IGO);
  for (int i = 1; i <= IGO; ++i) {
    float sd = std::sqrt(cov.get(i, i));
    put(a.STD1, i, sd);
    put(a.STD2, i, sd);
  }
}

// ---- file input --------------------------------------------------------

// A vector or matrix of the case must have the groups of the run.
void check_shape(const RegridState& s, const readers::BoxerFound& f, int rows, int cols,
                 const char* what, int MT, int MT1) {
  if (f.NROW == rows && f.ncol == cols) return;
  std::string keys = "MAT " + std::to_string(s.err.MATD) + ", MT " + std::to_string(MT);
  if (MT1 != 0) keys += "/" + std::to_string(MT1);
  stop("INPUT ERROR: the " + std::string(what) + " of " + keys + " on " +
       s.units.covfile_text->name() + " is " + std::to_string(f.NROW) + " x " +
       std::to_string(f.ncol) + "; IGO = " + std::to_string(s.var.IGO) + " needs " +
       std::to_string(rows) + " x " + std::to_string(cols));
}

void read_boxer_case(RegridState& s, const Arrays& a, int MTS, int MTS2, int& IFLAG) {
  readers::BoxerIo io{*s.units.covfile_text, *s.units.listing};
  const int IGO = s.var.IGO, MATD = s.err.MATD;
  int flag = 0;
  auto deviations = [&](int MT, RealView into) {
    readers::BoxerFound f = readers::boxr(s.boxer, io, 2, MATD, MT, 0, 0, IGO, into, flag);
    if (flag == 1) {
      into.fill(0.0f);  // as the reader's message says: zero assumed
    } else {
      check_shape(s, f, IGO, 1, "standard deviations", MT, 0);
    }
  };
  deviations(MTS, a.STD1);
  if (MTS2 != MTS) {
    deviations(MTS2, a.STD2);
  } else {
    for (std::size_t g = 0; g < static_cast<std::size_t>(IGO); ++g) a.STD2.set(g, a.STD1.get(g));
  }
  readers::BoxerFound f = readers::boxr(s.boxer, io, 3, MATD, MTS, MATD, MTS2, IGO, a.COV, IFLAG);
  if (IFLAG == 0) check_shape(s, f, IGO, IGO, "matrix", MTS, MTS2);
}

void read_file_case(RegridState& s, const Arrays& a, int ICAS, int& IFLAG) {
  TextOut& L = *s.units.listing;
  std::size_t k = static_cast<std::size_t>(ICAS - 1);
  int MTS = s.err.MTS[k], MTS2 = s.err.MTS2[k];
  float T = 0;
  tajm(T);
  write(L,
        "(/' RELATIVE COVARIANCE ( MAT-',I6,'  , MT',I4,'/MT',I4,' )',11X,F9.3,'S'/1X,50('-')//)",
        {s.err.MATD, MTS, MTS2});
  if (s.var.IBOX == 0) {
    read_boxer_case(s, a, MTS, MTS2, IFLAG);
  } else {
    readers::CoverxIo io{s.units.covfile_text, s.units.covfile_binary, L};
    readers::rdcvx(s.coverx, io, s.var.IBOX, {s.var.NCAS, std::span<int>(s.err.MTS2)},
                   s.err.MATZA, MTS, s.err.MATZA, MTS2, s.var.IGO, a.X, a.STD1, a.STD2, a.COV,
                   IFLAG);
  }
}

// ---- card input --------------------------------------------------------

// Standard deviations in percent, IGO values of (6F12.5), listed as read.
void read_percent_card_vector(RegridState& s, RealView into) {
  read(*s.units.deck, "(6F12.5)", {into.sub(0, static_cast<std::size_t>(s.var.IGO))});
}

void list_as_read(TextOut& L, RealView v, int n) {
  write(L, "(1(1X,1P10E10.3))", {v.sub(0, static_cast<std::size_t>(n))});
}

void scale_percent(RealView v, int n) {
  for (std::size_t g = 0; g < static_cast<std::size_t>(n); ++g) v.set(g, v.get(g) * kPercent);
}

// Entry cards: NW entries (row group, column group, value) per card, echoed as
// read; the first entry with a value of exactly 0 ends them. `take` receives
// each entry before it.
template <class Take>
void read_entry_cards(RegridState& s, int ICAS, const char* layout_text, int NW, Take take) {
  TextIn& deck = *s.units.deck;
  TextOut& L = *s.units.listing;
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
        if (group < 1 || group > s.var.IGO) {
          stop("INPUT ERROR: case " + std::to_string(ICAS) + ", entry card " +
               std::to_string(n) + ": group " + std::to_string(group) + " is outside 1 to IGO = " +
               std::to_string(s.var.IGO));
        }
      }
      take(row[u], col[u], value[u]);
    }
  }
}

void read_full_matrix_free(RegridState& s, RealView m) {
  std::size_t n = static_cast<std::size_t>(s.var.IGO);
  read_free(*s.units.deck, {m.sub(0, n * n)});
}

void read_card_case(RegridState& s, const Arrays& a, int ICAS) {
  TextIn& deck = *s.units.deck;
  TextOut& L = *s.units.listing;
  Var& v = s.var;
  const int IGO = v.IGO;
  std::size_t k = static_cast<std::size_t>(ICAS - 1);
  Matrix cov(a.COV, IGO);

  read(deck, "(20A4)", {In::pieces(s.tit.TIT2, 4)});
  write(L, "('1',30X,20A4////)", {Out::pieces(s.tit.TIT2, 4)});
  read_free(deck, {s.err.MATD, s.err.AWR, s.err.MTS[k], s.err.MTS2[k]});
  if (s.err.MTS2[k] == 0) s.err.MTS2[k] = s.err.MTS[k];
  float unused = 0;
  read_free(deck, {unused, v.ITYP});
  if (v.ITYP < 0 || v.ITYP > 5) {
    stop("INPUT ERROR: case " + std::to_string(ICAS) + ": ITYP = " + std::to_string(v.ITYP) +
         " is not one of the card layouts 0 to 5");
  }

  switch (v.ITYP) {
    case 0:
      a.COV.fill(0.0f);
      read_entry_cards(s, ICAS, "(4(2I4,E10.2))", 4, [&](int i, int j, float value) {
        cov.set(i, j, value);
        cov.set(j, i, value);
      });
      diagonal_deviations(a, IGO);
      break;
    case 1:
    case 2: {
      read_percent_card_vector(s, a.STD1);
      write(L, "('0',' INPUT UNCERTAINTIES'//)", {});
      list_as_read(L, a.STD1, IGO);
      if (v.ITYP == 2) {
        read_percent_card_vector(s, a.STD2);
        write(L, "('0',' DEVIAZIONI STANDARD INPUT - VARIABILE  COLONNA'///)", {});
        list_as_read(L, a.STD2, IGO);
        scale_percent(a.STD2, IGO);
      }
      scale_percent(a.STD1, IGO);
      if (v.ITYP == 1) {
        for (std::size_t g = 0; g < static_cast<std::size_t>(IGO); ++g) a.STD2.set(g, a.STD1.get(g));
      }
      a.COV.fill(0.0f);
      write(L, "('0',' CORRELATIONS'//)", {});
      bool mirror = v.ITYP == 1;
      read_entry_cards(s, ICAS, "(6(2I3,F6.3))", 6, [&](int i, int j, float value) {
        if (mirror && i == j) return;
        float c = product(value, at(a.STD1, i), at(a.STD2, j));
        cov.set(i, j, c);
        if (mirror) cov.set(j, i, c);
      });
      if (mirror) {
        for (int i = 1; i <= IGO; ++i) cov.set(i, i, product(1.0f, at(a.STD1, i), at(a.STD2, i)));
        diagonal_deviations(a, IGO);
      }
      break;
    }
    case 3:
      read_full_matrix_free(s, a.COV);
      diagonal_deviations(a, IGO);
      break;
    case 4:
    case 5: {
      std::size_t n = static_cast<std::size_t>(IGO);
      read_free(deck, {a.STD1.sub(0, n)});
      read_free(deck, {a.STD2.sub(0, n)});
      scale_percent(a.STD1, IGO);
      scale_percent(a.STD2, IGO);
      if (s.debug.IDEBUG != 0) {
        std::array<RealSlot, 2> slots{{{a.STD1, IGO}, {a.STD2, IGO}}};
        wot8(slots, L);
      }
      if (v.ITYP == 4) {
        read(deck, "(6E13.6)", {a.COV.sub(0, n * n)});
      } else {
        read_full_matrix_free(s, a.CORR);
        Matrix corr(a.CORR, IGO);
        for (int j = 1; j <= IGO; ++j)
          for (int i = 1; i <= IGO; ++i)
            cov.set(i, j, product(at(a.STD1, i), corr.get(i, j), at(a.STD2, j)));
      }
      break;
    }
  }
}

void derive_correlations(const Arrays& a, int IGO) {
  Matrix cov(a.COV, IGO), corr(a.CORR, IGO);
  for (int j = 1; j <= IGO; ++j) {
    for (int i = 1; i <= IGO; ++i) {
      float s1 = at(a.STD1, i), s2 = at(a.STD2, j);
      float c = 0.0f;
      if (s1 != 0.0f && s2 != 0.0f) {
        c = static_cast<float>(static_cast<long double>(cov.get(i, j)) /
                               (static_cast<long double>(s1) * s2));
      }
      corr.set(i, j, c);
    }
  }
}

void list_input(RegridState& s, const Arrays& a) {
  TextOut& L = *s.units.listing;
  const int IGO = s.var.IGO;
  write(L, "('0','INPUT RELATIVE COVARIANCE MATRIX '///)", {});
  wot(a.COV, IGO, IGO, L);
  write(L, "('0','INPUT CORRELATION MATRIX '///)", {});
  wot(a.CORR, IGO, IGO, L);
  write(L, "('0',' INPUT UNCERTAINTIES'//)", {});
  std::array<RealSlot, 2> slots{{{a.STD1, IGO}, {a.STD2, IGO}}};
  wot8(slots, L);
}

}  // namespace

void too_many_cases(TextOut& listing, int NCAS) {
  write(listing,
        "(/' *** error message from readin ***'/' number of MT/MT2 exceeded.'/' maxmt=',I6,"
        "'   NCAS=',I6)",
        {maxmt, NCAS});
  stop(103);
}

void expand_case_list(RegridState& s) {
  // A negative count reads no reactions and makes no cases.
  long long n = std::max(s.var.NCAS, 0);
  long long pairs = n * (n + 1) / 2;
  if (pairs > maxmt) too_many_cases(*s.units.listing, static_cast<int>(pairs));
  std::vector<int> MT(s.err.MTS2.begin(), s.err.MTS2.begin() + n);
  std::size_t k = 0;
  for (std::size_t i = 0; i < MT.size(); ++i) {
    for (std::size_t j = i; j < MT.size(); ++j, ++k) {
      s.err.MTS[k] = MT[i];
      s.err.MTS2[k] = MT[j];
    }
  }
  s.var.NCAS = static_cast<int>(pairs);
}

void tajm(float& T) { T = 0.0f; }

void readit(RegridState& s, const Arrays& a, int ICAS, int& IFLAG) {
  write_free(*s.units.listing, {"N=", ICAS});
  if (s.var.IBOX == 0 || s.var.IBOX == 1 || s.var.IBOX == -1) {
    read_file_case(s, a, ICAS, IFLAG);
    if (IFLAG == 1) return;
  } else {
    read_card_case(s, a, ICAS);
  }
  derive_correlations(a, s.var.IGO);
  if (s.var.IPRT != 0) list_input(s, a);
}

}  // namespace cov::regrid
