#include "endf/groupwise_tape.hpp"

#include <algorithm>

#include "endf/tape_reader.hpp"

namespace cov::endf {

namespace {

// The most groups read: every subsection is held as a dense NG x NG matrix
// (72 MB at this size), so that a damaged group count cannot ask for more.
constexpr int kMostGroups = 3000;

class GroupwiseReader {
 public:
  explicit GroupwiseReader(TextIn& in) : tape_(in) {}

  GroupwiseTape read() {
    GroupwiseTape out;
    Section at;
    // The tape identification: MF 0 and MT 0 on the first line.
    if (!tape_.at_end()) {
      Section first = tape_.peek();
      if (first.MF == 0 && first.MT == 0 && first.MAT != -1)
        out.identification = tape_.text(at).text;
    }
    while (!tape_.at_end()) {
      WideCont head = tape_.cont(at);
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
  GroupwiseMaterial& current(GroupwiseTape& out, const Section& at) {
    if (out.materials.empty() || out.materials.back().MAT != at.MAT) {
      tape_.fail("MF1/MT451 (the group boundaries) of MAT " + std::to_string(at.MAT) +
                 " expected before its MF " + std::to_string(at.MF));
    }
    return out.materials.back();
  }

  void begin_section(GroupwiseTape& out, const Section& at, const WideCont& head) {
    if (at.MF == 1 && at.MT == 451) return boundaries(out, at, head);
    if (at.MF == 3) return group_values(current(out, at), at, head);
    if (at.MF == 33) return covariances(current(out, at), at, head);
    if (!out.materials.empty() && out.materials.back().MAT == at.MAT) {
      std::vector<int>& passed = out.materials.back().files_passed;
      if (std::find(passed.begin(), passed.end(), at.MF) == passed.end()) passed.push_back(at.MF);
    }
    tape_.skip_section(at);
  }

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
    if (!(of == at) || list.L1 < 1 || list.NPL() - 1 != list.L1) {
      tape_.fail("the LIST of the NG + 1 group boundaries (L1 = NG, NPL = NG + 1, NG at most " +
                 std::to_string(kMostGroups) + ") of MF1/MT451 expected");
    }
    m.temperature = list.C1;
    m.boundaries = list.B;
    expect_send(at);
    out.materials.push_back(std::move(m));
  }

  void group_values(GroupwiseMaterial& m, const Section& at, const WideCont& head) {
    if (head.N1 != m.groups()) {
      tape_.fail("a LIST of NG = " + std::to_string(m.groups()) + " group values in MF3/MT" +
                 std::to_string(at.MT) + " expected, not NPL = " + std::to_string(head.N1));
    }
    m.group_values.emplace_back(at.MT, tape_.values(at, head.N1));
    expect_send(at);
  }

  void covariances(GroupwiseMaterial& m, const Section& at, const WideCont& head) {
    const int NG = m.groups();
    const int NL = head.N2;
    if (NL < 0) {
      tape_.fail("a HEAD with NL (N2) subsections expected in MF33/MT" + std::to_string(at.MT));
    }
    for (int n = 0; n < NL; ++n) {
      Section of;
      WideCont sub = tape_.cont(of);
      if (!(of == at) || sub.N2 != NG) {
        tape_.fail("subsection " + std::to_string(n + 1) + " of MF33/MT" + std::to_string(at.MT) +
                   ": a CONT with N2 = NG = " + std::to_string(NG) + " expected");
      }
      GroupwiseMatrix matrix{
          at.MT, sub.L1, sub.L2, tape_.line(),
          std::vector<double>(static_cast<std::size_t>(NG) * static_cast<std::size_t>(NG), 0.0)};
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
        const std::vector<double> values = tape_.values(of, NPL);
        std::copy(values.begin(), values.end(),
                  matrix.values.begin() + static_cast<std::ptrdiff_t>(g - 1) * NG + (J1 - 1));
        last = g;
      }
      m.matrices.push_back(std::move(matrix));
    }
    expect_send(at);
  }

  TapeReader tape_;
};

}  // namespace

GroupwiseTape read_groupwise_tape(TextIn& in) { return GroupwiseReader(in).read(); }

}  // namespace cov::endf
