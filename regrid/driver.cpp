#include "regrid/driver.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "endf/covout.hpp"
#include "records/layout.hpp"
#include "regrid/arrays.hpp"
#include "regrid/case_file.hpp"
#include "regrid/case_reader.hpp"
#include "regrid/cases.hpp"
#include "regrid/covfile.hpp"
#include "regrid/groups.hpp"
#include "regrid/library.hpp"
#include "regrid/listing.hpp"
#include "regrid/matass.hpp"
#include "regrid/mesa.hpp"
#include "regrid/notices.hpp"
#include "regrid/output.hpp"
#include "regrid/pool.hpp"
#include "runtime/activity.hpp"
#include "runtime/folder_lock.hpp"
#include "runtime/output_target.hpp"
#include "runtime/stop.hpp"

namespace cov::regrid {

namespace {

// The pool: its words, and the arrays its table has room for.
constexpr int kPoolWords = 1000000;
constexpr int kPoolIds = 20;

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

// Decks that no input path serves, refused before the group cards are read.
void check_input_path(const Controls& v) {
  if (!v.file_input() && v.NSW1 != 0) {
    stop("INPUT ERROR: card input (IBOX = " + std::to_string(v.IBOX) + ") needs NSW1 = 0; NSW1 = " +
         std::to_string(v.NSW1) + " takes the input boundaries from a covariance file");
  }
  if (v.file_input() && v.NSW1 == 0) {
    stop("INPUT ERROR: file input (IBOX = " + std::to_string(v.IBOX) +
         ") needs NSW1 = 1 or 2 (input boundaries from the file); NSW1 = 0 gives no case list");
  }
}

// Reserves the arrays of a batch in the pool, one after the other, and gives
// each its storage: as many values as the pool gave it words, all zero.
template <std::size_t N>
void reserve(const std::array<RunArray, N>& batch, Pool& pool, const PoolIo& io) {
  for (const RunArray& a : batch) {
    const PoolEntry entry = reserv(pool_id(a.name), pool_count(a.length), pool, io);
    a.assign(static_cast<std::size_t>(entry.length));
  }
}

// Where the pool holds the arrays of both batches, in the order reserved.
std::array<int, 19> addresses(const std::array<RunArray, 16>& first,
                              const std::array<RunArray, 3>& second, const Pool& pool,
                              const PoolIo& io) {
  std::array<int, 19> index{};
  std::size_t k = 0;
  for (const RunArray& a : first) index[k++] = findex(pool_id(a.name), pool, io);
  for (const RunArray& a : second) index[k++] = findex(pool_id(a.name), pool, io);
  return index;
}

void print_group_table(const Grid& g, TextOut& L) {
  write(L,
        "('1     GRP. INPUT ENERGY IN. LETHARGY OUTP. ENERGY',' OUT. LETHARGY  UNION ENERGY UNION "
        "LETHARGY')",
        {});
  std::array<RealSlot, 6> slots{{{g.X, g.IGO1},
                                 {g.XOL, g.IGO1},
                                 {g.XF, g.IGM1},
                                 {g.XNL, g.IGM1},
                                 {g.XU, g.NUB},
                                 {g.XUNL, g.NUB}}};
  wot8(slots, L);
}

void print_debug_maps(const Grid& g, TextOut& L) {
  write(L, "('1 DEBUG INFORMATION FOLLOWS:'//'0     GRP.      IG           IC   ')", {});
  std::array<IntSlot, 2> slots{{{g.IG, g.NU}, {g.IC, g.IGM}}};
  wot8i(slots, L);
}

void print_deviations(const Grid& g, const InputCase& c, const UnionCase& u, const OutputCase& o,
                      bool debug, TextOut& L) {
  write(L, "('0     GRP.   INPUT STD1   INPUT STD2  OUTPUT STD1 ',' OUTPUT STD2')", {});
  std::array<RealSlot, 4> slots{
      {{c.STD1, g.IGO}, {c.STD2, g.IGO}, {o.NST1, g.IGM}, {o.NST2, g.IGM}}};
  wot8(slots, L);
  if (debug) {
    write(L, "('1     GRP.  UNION STD1   UNION STD2')", {});
    std::array<RealSlot, 2> us{{{u.UST1, g.NU}, {u.UST2, g.NU}}};
    wot8(us, L);
  }
}

// Card 2: the control parameters.
Controls read_controls(TextIn& deck, int& NCAS) {
  Controls v;
  read_free(deck, {v.IGO, v.IGM, NCAS, v.IBOX, v.NSW1, v.IPRT, v.MODE, v.NLIB, v.IDEBUG});
  if (v.NSW1 == 2) v.IGM = 175;
  return v;
}

}  // namespace

long long pool_words(const formats::GroupLimit& limit) {
  if (!limit.max_groups) return kPoolWords;
  // The arrays of a run of IGO = IGM = N whose union grid has all 2N + 2
  // boundaries; the data area starts after the table, and word NTOT is never
  // given out.
  Grid grid;
  InputCase input;
  OutputCase output;
  UnionCase on_union;
  set_group_counts(grid, *limit.max_groups, *limit.max_groups);
  grid.NU = 2 * *limit.max_groups + 1;
  long long arrays = 0;
  for (const RunArray& a : group_arrays(grid, input, output)) arrays += a.length;
  for (const RunArray& a : union_arrays(grid, on_union)) arrays += a.length;
  const long long needed = 3LL * kPoolIds + 6 + arrays + 1;
  return std::max<long long>(kPoolWords, needed);
}

void covregrid(RegridState& s, const RunUnits& units, const RunFiles& files,
               const formats::GroupLimit& limit) {
  TextIn& deck = units.deck;
  TextOut& L = units.listing;
  Material& material = s.material;
  CaseList& cases = s.cases;

  // Before anything is read: the library's target must be a regular file (or
  // none), and the run holds the lock on its folder to the end; under the
  // lock the target is looked at again, as the run before may have changed it.
  OutputTarget library_target = resolve_output(files.library, files.library_name);
  FolderLock library_lock(library_target.folder);
  library_target = resolve_output(files.library, files.library_name);

  // Card 1: the run title.
  now_doing("reading the control cards");
  read(deck, "(20A4)", {In::pieces(s.TIT, 4)});
  write(L, "('1',20A4/1X,80('=')//)", {Out::pieces(s.TIT, 4)});

  s.controls = read_controls(deck, cases.NCAS);
  const Controls& v = s.controls;
  const int NCAS_read = cases.NCAS;

  // Card 3: the material and the reactions.
  if (cases.NCAS > maxmt) too_many_cases(L, cases.NCAS);
  read_free(deck,
            {material.MATD, material.ZA,
             std::span<int>(cases.MTS2.data(), static_cast<std::size_t>(std::max(cases.NCAS, 0)))});
  check_input_path(v);

  // The library and the input covariance file.
  bool text_library = v.MODE == 3 || v.MODE == 4;
  now_doing("opening cova.new and cova.lib");
  // Neither the library nor its case file may replace the file read.
  if (v.file_input()) {
    note_input(files.covariance_file, files.covariance_file_name);
    refuse_output_over_inputs(library_target);
  }
  Library library(library_target, text_library ? Library::Form::Text : Library::Form::Binary);
  std::unique_ptr<CovarianceFile> covfile;
  if (v.file_input()) {
    covfile = std::make_unique<CovarianceFile>(files.covariance_file, files.covariance_file_name,
                                               v.IBOX, s.mainio.covfile, limit);
  } else {
    std::copy_n(cases.MTS2.begin(), std::max(cases.NCAS, 0), cases.MTS.begin());
  }
  std::optional<endf::CovarianceTape> tape;
  if (text_library) tape.emplace(library.text(), v.NLIB != 0);
  // The case file names the material and reactions of a binary library's cases.
  std::optional<CaseFile> case_file;
  if (formats::library_mode(v.MODE)) {
    case_file.emplace(resolve_output(files.library + ".cases", files.library_name + ".cases"));
  }

  identify_material(material);
  if (v.NLIB != 0) {
    now_doing("copying cova.new for appending");
    library.position_for_append();
    if (case_file) case_file->position_for_append(library_target);
  } else if (case_file) {
    case_file->begin();
  }

  now_doing("listing the controls");
  write(L, kEcho, {v.IGO, v.IGM, NCAS_read, v.IBOX, v.NSW1, v.IPRT, v.MODE, v.NLIB, v.IDEBUG});
  Grid& g = s.grid;
  set_group_counts(g, v.IGO, v.IGM);

  // The pool and the arrays that depend on IGO and IGM only.
  now_doing("setting up the work-array pool");
  PoolIo io{L};
  Pool pool;
  storag(pool_count(pool_words(limit)), kPoolIds, 0, pool, io);
  const std::array<RunArray, 16> first = group_arrays(g, s.input, s.output);
  reserve(first, pool, io);

  // The group structures; the input boundaries of a file-input run, and its
  // case list, come from the covariance file.
  now_doing("reading the group structures");
  if (covfile) {
    covfile->read_boundaries(material, cases, v.IGO, g.X, L);
    expand_case_list(cases, L);
  }
  readin(v, g, deck, L, files.covariance_file_name);
  if (new_binary_library(v)) write_header(*library.binary(), s.TIT, g);
  print_group_table(g, L);
  if (v.debug()) print_debug_maps(g, L);

  // The union-grid arrays, which the pool may have made room for by moving
  // the others.
  const std::array<RunArray, 3> second = union_arrays(g, s.on_union);
  reserve(second, pool, io);
  if (v.debug()) {
    arindx(pool, io);
    const std::array<int, 19> index = addresses(first, second, pool, io);
    write(L, "(10I10)", {std::span<const int>(index)});
  }

  const CaseSources sources{v, deck, L, covfile.get()};
  MesaListing trace{L, v.debug()};
  // Card input reads the deck; a deck from a pipe or a terminal is read in turn.
  CaseReader reader(sources, material, cases, s.input, v.file_input() || !deck.may_wait());
  for (int ICAS = 1; ICAS <= cases.NCAS; ++ICAS) {
    now_doing("reading and regrouping case", ICAS);
    std::size_t k = static_cast<std::size_t>(ICAS - 1);
    write_free(L, {" MATD=", material.MATD, " MTS/MTS2=", cases.MTS[k], cases.MTS2[k]});
    if (reader.read(ICAS, material, cases, s.input)) {
      mesa(g, s.input, s.on_union, s.output, trace);
      print_deviations(g, s.input, s.on_union, s.output, v.debug(), L);
    } else {
      clear_output(s.output);  // no matrix: the case is listed and written with zeros
    }
    if (v.IPRT != 0) list_output(s.output, v.IGM, L);
    if (library.binary())
      write_case(*library.binary(), v.MODE, v.IGM, ICAS, s.input.TIT2, s.output);
    if (case_file) {
      case_file->write({ICAS, material.MATD, material.ZA, cases.MTS[k], cases.MTS2[k], v.MODE,
                        v.IGM, std::string(formats::case_input_kind(v.IBOX)), s.TIT});
    }
    if (tape) {
      // The case list keeps a case's reactions as the tape numbers them.
      const std::size_t NCAS = static_cast<std::size_t>(cases.NCAS);
      const endf::TapeReactions r = write_tape_case(
          *tape, v.MODE, ICAS, {material.MATD, material.ZA, material.AWR},
          std::span(cases.MTS).first(NCAS), std::span(cases.MTS2).first(NCAS), g, s.output);
      cases.MTS[k] = r.MT;
      cases.MTS2[k] = r.MT1;
    }
  }

  s.notices = run_notices(v, material, cases, covfile.get(), files.covariance_file_name,
                          files.library_name);
  L.flush();
  now_doing("writing cova.new");
  const bool replaces = library.finish();
  if (case_file) {
    // First, stamped with the new library: readers refuse the pair that a
    // run ended between the two renames leaves.
    now_doing("writing cova.new.cases");
    if (replaces) {
      case_file->commit(library.file());
    } else {
      case_file->discard();
    }
  }
  if (replaces) library.commit();
}

}  // namespace cov::regrid
