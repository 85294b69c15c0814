/*
 * Turns the lines of a group-wise covariance tape into materials with their boundaries, group
 * values and covariance matrices. One loop reads a head line and passes it on by MF and MT; the
 * handler of a known section reads on through its SEND line, so that the loop next meets a head or
 * a closing line. A material's boundaries have to come first, because the later sections are
 * checked against the group count they give. A matrix whose rows were left out keeps its place on
 * the tape and can be read again from there by the same code.
 */
#include "endf/groupwise_tape.hpp"

#include <algorithm>
#include <map>
#include <utility>

#include "endf/tape_reader.hpp"
#include "runtime/stop.hpp"

namespace cov::endf {

namespace {

// The most groups read: a subsection is used as a dense NG x NG matrix
// (72 MB at this size), so that a damaged group count cannot ask for more.
constexpr int kMostGroups = 3000;

// One reader serves one pass over a tape, since the sum of kept bytes and the record of MF3
// sections run across its materials. It holds only the address of `kept`, which has to outlive it;
// null keeps the rows of every subsection.
class GroupwiseReader {
 public:
  GroupwiseReader(TextIn& in, const KeptRows* kept) : tape_(in), kept_(kept) {}

  GroupwiseTape read() {
    GroupwiseTape out;
    Section at;
    // The tape identification: MF 0 and MT 0 on the first line.
    if (!tape_.at_end()) {
      Section first = tape_.peek();
      // A TEND line has MF 0 and MT 0 too, so MAT -1 is ruled out here and left to the loop.
      if (first.MF == 0 && first.MT == 0 && first.MAT != -1)
        out.identification = tape_.text(at).text;
    }
    while (!tape_.at_end()) {
      WideCont head = tape_.cont(at);
      // Tested before the other closing lines: TEND also has MF 0, and the next test would pass
      // over it and read on.
      if (at.MAT == -1) break;                                // TEND
      if (at.MAT == 0 || at.MF == 0 || at.MT == 0) continue;  // MEND, FEND, SEND
      begin_section(out, at, head);
    }
    if (out.materials.empty()) {
      tape_.fail("no MF1/MT451 section: not a group-wise covariance tape");
    }
    return out;
  }

 private:
  // Only the last material counts, so a section has to follow the boundaries of its own MAT. The
  // reference holds until the next material is pushed, which only boundaries() does.
  GroupwiseMaterial& current(GroupwiseTape& out, const Section& at) {
    if (out.materials.empty() || out.materials.back().MAT != at.MAT) {
      tape_.fail("MF1/MT451 (the group boundaries) of MAT " + std::to_string(at.MAT) +
                 " expected before its MF " + std::to_string(at.MF));
    }
    return out.materials.back();
  }

  void begin_section(GroupwiseTape& out, const Section& at, const WideCont& head) {
    if (at.MF == 1 && at.MT == 451) return boundaries(out, at, head);
    if (at.MF == 3) return group_values(out, at, head);
    if (at.MF == 33) return covariances(current(out, at), at, head);
    // Unlike MF 3 and 33, a section passed over needs no boundaries before it; without a matching
    // material it is skipped and not noted.
    if (!out.materials.empty() && out.materials.back().MAT == at.MAT) {
      std::vector<int>& passed = out.materials.back().files_passed;
      if (std::find(passed.begin(), passed.end(), at.MF) == passed.end()) passed.push_back(at.MF);
    }
    tape_.skip_section(at);
  }

  // Reads one line and wants it to close this very section, so a section with more records than
  // its head announced ends here.
  void expect_send(const Section& at) {
    Section end;
    tape_.cont(end);
    if (!(end == Section{at.MAT, at.MF, 0})) {
      tape_.fail("the SEND line of MAT " + std::to_string(at.MAT) + ", MF " +
                 std::to_string(at.MF) + ", MT " + std::to_string(at.MT) + " expected");
    }
  }

  void boundaries(GroupwiseTape& out, const Section& at, const WideCont& head) {
    if (head.N1 != -11) {
      tape_.fail("MF1/MT451 of a group-wise tape has N1 = -11 (this one " +
                 std::to_string(head.N1) + "): not a group-wise covariance tape");
    }
    GroupwiseMaterial m;
    m.MAT = at.MAT;
    m.ZA = head.C1;
    m.AWR = head.C2;
    m.format_flag = head.L1;
    Section of;
    WideList list = tape_.list(of, kMostGroups + 1);
    // For 33 groups L1 is 33 and NPL 34. With L1 at least 1, each material stored has at least one
    // group.
    if (!(of == at) || list.L1 < 1 || list.NPL() - 1 != list.L1) {
      tape_.fail("the LIST of the NG + 1 group boundaries (L1 = NG, NPL = NG + 1, NG at most " +
                 std::to_string(kMostGroups) + ") of MF1/MT451 expected");
    }
    m.temperature = list.C1;
    m.boundaries = list.B;
    expect_send(at);
    out.materials.push_back(std::move(m));
  }

  void group_values(GroupwiseTape& out, const Section& at, const WideCont& head) {
    GroupwiseMaterial& m = current(out, at);
    // Taken before the values move the reader on, so that a message about a repetition names the
    // head of the section.
    const long line = tape_.line();
    // In MF3 the line that opens the section is itself the head of the LIST: its N1 is NPL, and
    // the values follow at once.
    if (head.N1 != m.groups()) {
      tape_.fail("a LIST of NG = " + std::to_string(m.groups()) + " group values in MF3/MT" +
                 std::to_string(at.MT) + " expected, not NPL = " + std::to_string(head.N1));
    }
    std::vector<double> values = tape_.values(at, head.N1);
    refuse_repeated_group_values(out, at, line, values);
    m.group_values.emplace_back(at.MT, std::move(values));
    expect_send(at);
  }

  // A material holds one MF3 section per reaction: a second one would leave
  // a choice between two cross sections. A tape that covregrid appended to
  // begins the same material again; its MF3 may repeat the same values.
  void refuse_repeated_group_values(const GroupwiseTape& out, const Section& at, long line,
                                    const std::vector<double>& values) {
    const std::size_t material = out.materials.size() - 1;
    // The first section met stays in the map, so a third one is compared with the first and not
    // with the second. The material is held by its index, which stays good when the vector of
    // materials grows.
    auto [first, added] = first_group_values_.try_emplace({at.MAT, at.MT}, line, material);
    if (added) return;
    const auto& [first_line, first_material] = first->second;
    std::string what;
    if (first_material == material) {
      what = "a material holds one MF3 section per reaction";
    } else {
      for (const auto& [MT, earlier] : out.materials[first_material].group_values) {
        if (MT == at.MT && earlier == values) return;
      }
      what =
          "its group values differ from the first's; a tape holds one cross section per reaction";
    }
    io_failure(tape_.name() + ", line " + std::to_string(line) + ": MF3/MT" +
               std::to_string(at.MT) + " of MAT " + std::to_string(at.MAT) +
               " repeated (the first at line " + std::to_string(first_line) + "): " + what);
  }

  void covariances(GroupwiseMaterial& m, const Section& at, const WideCont& head) {
    const int NG = m.groups();
    const int NL = head.N2;
    if (NL < 0) {
      tape_.fail("a HEAD with NL (N2) subsections expected in MF33/MT" + std::to_string(at.MT));
    }
    for (int n = 0; n < NL; ++n) m.matrices.push_back(subsection(at, NG, n + 1));
    expect_send(at);
  }

 public:
  // Subsection `number` (from 1) of section `at`, from its CONT line on.
  GroupwiseMatrix subsection(const Section& at, int NG, int number) {
    GroupwiseMatrix matrix;
    // The offset is taken before the CONT is read and the line number after it: a later seek needs
    // the beginning of that line.
    matrix.offset = tape_.offset();
    Section of;
    WideCont sub = tape_.cont(of);
    if (!(of == at) || sub.N2 != NG) {
      tape_.fail("subsection " + std::to_string(number) + " of MF33/MT" + std::to_string(at.MT) +
                 ": a CONT with N2 = NG = " + std::to_string(NG) + " expected");
    }
    matrix.MAT = at.MAT;
    matrix.MT = at.MT;
    matrix.MAT1 = sub.L1;
    matrix.MT1 = sub.L2;
    matrix.NG = NG;
    matrix.line = tape_.line();
    const bool keep =
        !kept_ || !kept_->wanted || kept_->wanted(at.MAT, at.MT, matrix.MAT1, matrix.MT1);
    if (matrix.self()) matrix.diagonal.assign(static_cast<std::size_t>(NG), 0.0);
    // Only a row with g = NG ends the loop. As g has to grow from row to row, no row can come
    // twice, and a complete subsection has at least one row; empty `rows` therefore mean that they
    // were not kept.
    for (int last = 0; last < NG;) {
      // The head is checked before its values are read, so that a message
      // names its line.
      WideCont row = tape_.cont(of);
      const int J1 = row.L2, g = row.N2, NPL = row.N1;
      // Written so that no sum can overflow: J1 and NPL may be any int.
      if (!(of == at) || g <= last || g > NG || J1 < 1 || NPL < 0 || NPL > NG - (J1 - 1)) {
        tape_.fail("a row of MF33/MT" + std::to_string(at.MT) + " subsection MT1 " +
                   std::to_string(sub.L2) + " expected: row N2 after " + std::to_string(last) +
                   " up to " + std::to_string(NG) + ", columns from J1 (L2) within the " +
                   std::to_string(NG) + " groups");
      }
      // Column g is the (g - J1)-th value of the row, when the row reaches it.
      const bool diagonal = matrix.self() && g >= J1 && g - J1 < NPL;
      double* on_diagonal = diagonal ? &matrix.diagonal[static_cast<std::size_t>(g - 1)] : nullptr;
      last = g;
      if (!keep) {
        // Only the diagonal of a row not kept is converted.
        if (on_diagonal) {
          *on_diagonal = tape_.pass_values(of, NPL, g - J1);
        } else {
          tape_.pass_values(of, NPL);
        }
        continue;
      }
      const std::size_t first = matrix.values.size();
      tape_.append_values(of, NPL, matrix.values);
      // Filled while the values are at hand, so the diagonal remains even if the limit below drops
      // the rows.
      if (on_diagonal) *on_diagonal = matrix.values[first + static_cast<std::size_t>(g - J1)];
      matrix.rows.push_back({g, J1, NPL});
    }
    if (keep && kept_) {
      // A subsection over the limit adds nothing to the sum, so a smaller one later may still fit:
      // with a limit of 1000 and 700 kept, 400 is dropped and a following 200 is kept.
      if (kept_bytes_ + matrix.bytes() > kept_->most_bytes) {
        matrix.rows = {};
        matrix.values = {};
      } else {
        kept_bytes_ += matrix.bytes();
      }
    }
    return matrix;
  }

 private:
  TapeReader tape_;
  const KeptRows* kept_;
  std::size_t kept_bytes_ = 0;
  // MAT and MT of each MF3 section read: its line and its material's place.
  std::map<std::pair<int, int>, std::pair<long, std::size_t>> first_group_values_;
};

}  // namespace

// The values lie row after row without gaps, so k, the sum of the NPL so far, finds each row's
// first value. For NG = 33, row 2 from column 5 is copied to index 1 * 33 + 4 = 37. The ranges are
// not checked here; the reader did that.
std::vector<double> GroupwiseMatrix::dense() const {
  const auto n = static_cast<std::size_t>(NG);
  std::vector<double> d(n * n, 0.0);
  std::size_t k = 0;
  for (const GroupwiseRow& r : rows) {
    const auto NPL = static_cast<std::size_t>(r.NPL);
    std::copy_n(values.begin() + static_cast<std::ptrdiff_t>(k), NPL,
                d.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(r.g - 1) * n +
                                                        static_cast<std::size_t>(r.J1 - 1)));
    k += NPL;
  }
  return d;
}

// Also true when there are no values, as for a subsection whose rows were not kept; read it again
// before asking.
bool GroupwiseMatrix::null() const {
  return std::all_of(values.begin(), values.end(), [](double v) { return v == 0; });
}

GroupwiseTape read_groupwise_tape(TextIn& in) { return GroupwiseReader(in, nullptr).read(); }

GroupwiseTape read_groupwise_tape(TextIn& in, const KeptRows& kept) {
  return GroupwiseReader(in, &kept).read();
}

GroupwiseMatrix read_groupwise_subsection(TextIn& in, const GroupwiseMatrix& at) {
  // Reading the CONT counts one line, so the count starts one short to give at.line again.
  in.seek(at.offset, at.line - 1);
  return GroupwiseReader(in, nullptr).subsection({at.MAT, 33, at.MT}, at.NG, 1);
}

}  // namespace cov::endf
