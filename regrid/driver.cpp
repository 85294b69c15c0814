#include "regrid/driver.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <vector>
#include <string>

#include "endf/covout.hpp"
#include "records/layout.hpp"
#include "records/stop.hpp"
#include "regrid/arrays.hpp"
#include "regrid/cases.hpp"
#include "regrid/groups.hpp"
#include "regrid/library.hpp"
#include "regrid/listing.hpp"
#include "regrid/matass.hpp"
#include "regrid/mesa.hpp"
#include "regrid/output.hpp"
#include "regrid/pool.hpp"

namespace cov::regrid {

namespace {

constexpr const char* kEcho =
    "(' IGO, NUMBER OF INPUT GROUPS ........................',I5/"
    "' IGM, NUMBER OF OUTPUT GROUPS........................',I5/"
    "' NCAS, NUMBER OF MATRICES TO BE PROCESSED ...........',I5/"
    "' IBOX, (=0/1/2) BOXR/COVERX/OTHER INPUT FORMAT.......',I5/"
    "' NSW1, (0/1/2) LETHARGY/GROUP BOUNDARIES/VIT-J 175G..',I5/"
    "' IPRT, (=0/#0) MIN/MAX PRINT OPTION (USE 0)..........',I5/"
    "' MODE, (0/1/2/3) COV./STD+COV/STD+CORR/COV-NJOY .....',I5/"
    "' NLIB, (=0/#0) CREATE NEW/APPEND TO THE OLD LIBRARY..',I5/"
    "' IDEBUG, (=0/#0) DO NOT/DO PRINT DEBUG INFORMATION ..',I5)";

bool file_input(const Var& v) { return v.IBOX == 0 || v.IBOX == 1 || v.IBOX == -1; }

// Decks that no input path serves, refused before the group cards are read.
void check_input_path(const Var& v) {
  if (!file_input(v) && v.NSW1 != 0) {
    stop("INPUT ERROR: card input (IBOX = " + std::to_string(v.IBOX) + ") needs NSW1 = 0; NSW1 = " +
         std::to_string(v.NSW1) + " takes the input boundaries from a covariance file");
  }
  if (file_input(v) && v.NSW1 == 0) {
    stop("INPUT ERROR: file input (IBOX = " + std::to_string(v.IBOX) +
         ") needs NSW1 = 1 or 2 (input boundaries from the file); NSW1 = 0 gives no case list");
  }
}

// A length in words for the pool; lengths beyond any pool are passed as one
// that is still too long, so the pool reports them, but never overflow.
int words(long long n) { return static_cast<int>(std::min<long long>(n, 2000000000LL)); }

struct Reservation {
  const char* name;
  long long length;
};

std::array<Reservation, 16> first_batch(const Var& v) {
  long long igo = v.IGO, igm = v.IGM;
  return {{{"X", igo + 1},
           {"XF", igm + 1},
           {"XU", igo + igm + 2},
           {"XOL", igo + 1},
           {"XNL", igm + 1},
           {"XUNL", igo + igm + 2},
           {"COV", igo * igo},
           {"CORR", igo * igo},
           {"STD1", igo},
           {"STD2", igo},
           {"NCOV", igm * igm},
           {"NCOR", igm * igm},
           {"NST1", igm},
           {"NST2", igm},
           {"IG", igo + igm + 2},
           {"IC", igm}}};
}

std::array<Reservation, 3> second_batch(const Var& v) {
  long long nu = v.NU;
  return {{{"UCOR", nu * nu}, {"UST1", nu}, {"UST2", nu}}};
}

// Looks every array of the run up again and makes the views.
Arrays find_arrays(RegridState& s, bool with_union, std::array<int, 19>& index) {
  PoolIo io = s.pool_io();
  auto view = [&](int k, const Reservation& r) {
    findex(pool_id(r.name), index[static_cast<std::size_t>(k)], s.pool, io);
    return std::pair<int, int>(index[static_cast<std::size_t>(k)], words(r.length));
  };
  auto reals = [&](int k, const Reservation& r) {
    auto [p, n] = view(k, r);
    return s.pool.reals(p, n);
  };
  auto ints = [&](int k, const Reservation& r) {
    auto [p, n] = view(k, r);
    return s.pool.ints(p, n);
  };
  auto b = first_batch(s.var);
  Arrays a;
  a.X = reals(0, b[0]);
  a.XF = reals(1, b[1]);
  a.XU = reals(2, b[2]);
  a.XOL = reals(3, b[3]);
  a.XNL = reals(4, b[4]);
  a.XUNL = reals(5, b[5]);
  a.COV = reals(6, b[6]);
  a.CORR = reals(7, b[7]);
  a.STD1 = reals(8, b[8]);
  a.STD2 = reals(9, b[9]);
  a.NCOV = reals(10, b[10]);
  a.NCOR = reals(11, b[11]);
  a.NST1 = reals(12, b[12]);
  a.NST2 = reals(13, b[13]);
  a.IG = ints(14, b[14]);
  a.IC = ints(15, b[15]);
  if (with_union) {
    auto u = second_batch(s.var);
    a.UCOR = reals(16, u[0]);
    a.UST1 = reals(17, u[1]);
    a.UST2 = reals(18, u[2]);
  }
  return a;
}

template <std::size_t N>
void reserve_all(RegridState& s, const std::array<Reservation, N>& batch) {
  PoolIo io = s.pool_io();
  for (const Reservation& r : batch) {
    int length = words(r.length);
    int index = 0;
    reserv(pool_id(r.name), length, index, s.pool, io);
  }
}

// The case's matrix on the output groups as the ENDF tape takes it.
std::vector<float> floats(RealView v) {
  std::vector<float> values(v.size());
  for (std::size_t k = 0; k < v.size(); ++k) values[k] = v.get(k);
  return values;
}

void write_tape_case(endf::CovarianceTape& tape, RegridState& s, const Arrays& a, int ICAS) {
  const Var& v = s.var;
  Err& e = s.err;
  const std::size_t NCAS = static_cast<std::size_t>(std::max(v.NCAS, 0));
  const std::vector<float> matrix = floats(v.MODE == 3 ? a.NCOV : a.NCOR);
  const std::vector<float> XF = floats(a.XF);
  const endf::TapeReactions r =
      tape.write({ICAS, {e.MATD, e.ZA, e.AWR}, std::span(e.MTS).first(NCAS),
                  std::span(e.MTS2).first(NCAS), v.IGM, matrix, XF});
  // The case list keeps the reactions as the tape numbers them.
  e.MTS[static_cast<std::size_t>(ICAS - 1)] = r.MT;
  e.MTS2[static_cast<std::size_t>(ICAS - 1)] = r.MT1;
}

void print_group_table(RegridState& s, const Arrays& a) {
  TextOut& L = *s.units.listing;
  const Var& v = s.var;
  write(L,
        "('1     GRP. INPUT ENERGY IN. LETHARGY OUTP. ENERGY',' OUT. LETHARGY  UNION ENERGY UNION "
        "LETHARGY')",
        {});
  std::array<RealSlot, 6> slots{{{a.X, v.IGO1},
                                 {a.XOL, v.IGO1},
                                 {a.XF, v.IGM1},
                                 {a.XNL, v.IGM1},
                                 {a.XU, v.NUB},
                                 {a.XUNL, v.NUB}}};
  wot8(slots, L);
}

void print_debug_maps(RegridState& s, const Arrays& a) {
  TextOut& L = *s.units.listing;
  write(L, "('1 DEBUG INFORMATION FOLLOWS:'//'0     GRP.      IG           IC   ')", {});
  std::array<IntSlot, 2> slots{{{a.IG, s.var.NU}, {a.IC, s.var.IGM}}};
  wot8i(slots, L);
}

void print_deviations(RegridState& s, const Arrays& a) {
  TextOut& L = *s.units.listing;
  const Var& v = s.var;
  write(L, "('0     GRP.   INPUT STD1   INPUT STD2  OUTPUT STD1 ',' OUTPUT STD2')", {});
  std::array<RealSlot, 4> slots{
      {{a.STD1, v.IGO}, {a.STD2, v.IGO}, {a.NST1, v.IGM}, {a.NST2, v.IGM}}};
  wot8(slots, L);
  if (s.debug.IDEBUG != 0) {
    write(L, "('1     GRP.  UNION STD1   UNION STD2')", {});
    std::array<RealSlot, 2> u{{{a.UST1, v.NU}, {a.UST2, v.NU}}};
    wot8(u, L);
  }
}

}  // namespace

void covregrid(RegridState& s, const std::string& folder) {
  Var& v = s.var;
  Err& e = s.err;
  TextIn& deck = *s.units.deck;
  TextOut& L = *s.units.listing;

  // Card 1: the run title.
  read(deck, "(20A4)", {In::pieces(s.tit.TIT, 4)});
  write(L, "('1',20A4/1X,80('=')//)", {Out::pieces(s.tit.TIT, 4)});

  // Card 2: the control parameters.
  read_free(deck, {v.IGO, v.IGM, v.NCAS, v.IBOX, v.NSW1, v.IPRT, v.MODE, v.NLIB, s.debug.IDEBUG});
  if (v.NSW1 == 2) v.IGM = 175;
  const int NCAS_read = v.NCAS;

  // Card 3: the material and the reactions.
  if (v.NCAS > maxmt) too_many_cases(L, v.NCAS);
  read_free(deck, {e.MATD, e.ZA,
                   std::span<int>(e.MTS2.data(), static_cast<std::size_t>(std::max(v.NCAS, 0)))});
  check_input_path(v);

  // The library and the input covariance file.
  bool text_library = v.MODE == 3 || v.MODE == 4;
  std::string library_path = folder + "/cova.new";
  Library library(library_path, text_library ? Library::Form::Text : Library::Form::Binary);
  s.units.library_text = library.text();
  s.units.library_binary = library.binary();
  std::unique_ptr<TextIn> covfile_text;
  std::unique_ptr<BinaryIn> covfile_binary;
  std::string covfile_path = folder + "/cova.lib";
  if (v.IBOX == 0 || v.IBOX == 1) {
    covfile_text = TextIn::open(covfile_path, s.mainio.covfile, "cova.lib");
  } else if (v.IBOX == -1) {
    covfile_binary = BinaryIn::open(covfile_path, s.mainio.covfile, "cova.lib");
  } else {
    std::copy_n(e.MTS2.begin(), std::max(v.NCAS, 0), e.MTS.begin());
  }
  s.units.covfile_text = covfile_text.get();
  s.units.covfile_binary = covfile_binary.get();

  std::optional<endf::CovarianceTape> tape;
  if (text_library) tape.emplace(s.units.library_text, v.NLIB != 0);

  identify_material(e);
  if (v.NLIB != 0) library.position_for_append();

  write(L, kEcho,
        {v.IGO, v.IGM, NCAS_read, v.IBOX, v.NSW1, v.IPRT, v.MODE, v.NLIB, s.debug.IDEBUG});
  v.IGO1 = v.IGO + 1;
  v.IGM1 = v.IGM + 1;

  // The pool and the arrays that depend on IGO and IGM only.
  PoolIo io = s.pool_io();
  storag(kPoolWords, kPoolIds, 0, s.pool, io);
  reserve_all(s, first_batch(v));
  std::array<int, 19> index{};
  Arrays a = find_arrays(s, false, index);

  readin(s, a);
  print_group_table(s, a);
  if (s.debug.IDEBUG != 0) print_debug_maps(s, a);

  // The union-grid arrays; every array may have moved.
  reserve_all(s, second_batch(v));
  a = find_arrays(s, true, index);
  if (s.debug.IDEBUG != 0) {
    arindx(s.pool, io);
    write(L, "(10I10)", {std::span<const int>(index)});
  }

  for (int ICAS = 1; ICAS <= v.NCAS; ++ICAS) {
    std::size_t k = static_cast<std::size_t>(ICAS - 1);
    write_free(L, {" MATD=", e.MATD, " MTS/MTS2=", e.MTS[k], e.MTS2[k]});
    int IFLAG = 0;
    readit(s, a, ICAS, IFLAG);
    if (IFLAG == 1) {
      // No matrix: the case is listed and written with zeros.
      a.NCOV.fill(0.0f);
      a.NCOR.fill(0.0f);
      a.NST1.fill(0.0f);
      a.NST2.fill(0.0f);
    } else {
      mesa(s, a, ICAS);
      print_deviations(s, a);
    }
    output(s, a, ICAS);
    if (tape) write_tape_case(*tape, s, a, ICAS);
  }

  L.flush();
  library.commit();
}

}  // namespace cov::regrid
