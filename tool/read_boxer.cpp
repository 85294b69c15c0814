// A BOXER file into the model, through the shared BOXER reader: every box
// decoded once, in file order. The file holds the groups from the lowest
// energy up, the model's order, so nothing is reversed.
#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

#include "formats/boundaries.hpp"
#include "formats/boxer.hpp"
#include "runtime/stop.hpp"
#include "tool/input.hpp"
#include "tool/reader_stop.hpp"
#include "tool/text.hpp"

namespace cov::tool {

namespace {

[[noreturn]] void box_failure(const std::string& path, const formats::BoxerHeader& h, long record,
                              const std::string& what) {
  io_failure(path + ", record " + std::to_string(record) + " (box ITYPE " +
             std::to_string(h.ITYPE) + ", MAT " + std::to_string(h.MAT) + ", MT " +
             std::to_string(h.MT) + ", MAT1 " + std::to_string(h.MAT1) + ", MT1 " +
             std::to_string(h.MT1) + "): " + what);
}

std::vector<double> widened(const std::vector<float>& v) {
  return std::vector<double>(v.begin(), v.end());
}

using Key = std::pair<int, int>;
using Pair = std::tuple<int, int, int, int>;

// A matrix box (ITYPE 3 or 4) as the reading met it: where it is, its shape,
// and its elements where they were kept (row by row, 4-byte reals).
struct MatrixBox {
  formats::BoxerHeader header;
  long record = 0;
  std::uint64_t offset = 0;
  formats::BoxerFound shape;
  std::vector<float> elements;   // empty when not kept
  std::vector<double> diagonal;  // of a self-covariance box (ITYPE 3)
};

// The boxes of the file as far as the model needs them.
struct Boxes {
  std::vector<formats::BoxerItem> boundaries;
  std::vector<formats::BoxerItem> vectors;  // ITYPE 1 and 2
  std::vector<MatrixBox> matrices;          // ITYPE 3 and 4
  std::map<int, int> other;                 // ITYPE: count
  std::string first_label;
  bool any = false;
};

bool self_box(const formats::BoxerHeader& h) { return h.MAT == h.MAT1 && h.MT == h.MT1; }

// Reduces a box to what the model needs. The elements are copied only when `keep` says so, but the
// diagonal of a self-covariance is taken out either way, while the elements are at hand, so it
// costs no second read of the file.
MatrixBox matrix_box(const formats::BoxerItem& item, bool keep) {
  MatrixBox m{item.header, item.record, item.offset, item.shape, {}, {}};
  if (keep) m.elements = item.elements;
  if (item.header.ITYPE == 3 && self_box(item.header)) {
    // The shape is compared with the groups only later, in read_boxer, so the loop stops at the
    // shorter side: a box of 2 rows by 3 columns gives elements 0 and 4 of its 6, row g starting
    // at g * ncol.
    const int n = std::min(item.shape.NROW, item.shape.ncol);
    for (int g = 0; g < n; ++g) {
      m.diagonal.push_back(
          item.elements[static_cast<std::size_t>(g) * static_cast<std::size_t>(item.shape.ncol) +
                        static_cast<std::size_t>(g)]);
    }
  }
  return m;
}

// Sorts the boxes by ITYPE as the reader hands them over, without comparing their shapes with the
// groups; read_boxer does that once all boxes are in.
Boxes read_boxes(const std::string& path, const Kept& kept) {
  auto file = TextIn::open(path, 20, path);
  TextOut listing("listing", 6);
  auto state = std::make_unique<formats::BoxerState>();
  Boxes boxes;
  std::size_t kept_bytes = 0;
  auto keep = [&](const formats::BoxerItem& item) {
    const formats::BoxerHeader& h = item.header;
    const std::size_t bytes = item.elements.size() * sizeof(float);
    // The budget is shared by the matrix boxes in file order, at 4 bytes an element, so 100 x 100
    // groups take 40000. A box that would pass kKeptBytes is not kept, yet a smaller one after it
    // still may be. Because a yes adds to kept_bytes, ask once per box.
    if (!kept.keeps(h.MAT, h.MT, h.MAT1, h.MT1) || kept_bytes + bytes > kKeptBytes) return false;
    kept_bytes += bytes;
    return true;
  };
  through_reader(
      SharedReader::Boxer, path, listing, [&] { return file->record_number(); },
      [&] {
        formats::boxer_items(*state, {*file, listing}, [&](const formats::BoxerItem& item) {
          if (!boxes.any) boxes.first_label = item.header.label;
          boxes.any = true;
          switch (item.header.ITYPE) {
            case 0:
              boxes.boundaries.push_back(item);
              break;
            case 1:
            case 2:
              boxes.vectors.push_back(item);
              break;
            case 3:
            case 4:
              boxes.matrices.push_back(matrix_box(item, keep(item)));
              break;
            default:
              ++boxes.other[item.header.ITYPE];
          }
        });
      });
  return boxes;
}

// The matrix boxes of the file's cases, by case number: their elements where
// the reading kept them, else read again from the file.
class BoxerMatrices : public StoredMatrices {
 public:
  BoxerMatrices(std::string path, int groups) : path_(std::move(path)), groups_(groups) {}

  // Case numbers start at 1, so case 3 is slot 2. The two boxes of a pair share a slot, and either
  // may come first. This takes no lock, so the filling must end before read() is called from
  // several threads.
  void add(int number, Quantity q, MatrixBox box) {
    if (static_cast<std::size_t>(number) > cases_.size()) {
      cases_.resize(static_cast<std::size_t>(number));
    }
    Entry& e = cases_[static_cast<std::size_t>(number - 1)];
    (q == Quantity::Covariance ? e.covariance : e.correlation) = std::move(box);
  }

  Matrix read(const Case& c, Quantity q) const override {
    const Entry& e = cases_.at(static_cast<std::size_t>(c.number - 1));
    const MatrixBox& box = q == Quantity::Covariance ? e.covariance : e.correlation;
    Matrix m(groups_);
    // Kept elements are copied without the lock, as nothing changes cases_ once read_boxer has
    // handed the object on. They fill m.values exactly because read_boxer lets in only G x G
    // boxes.
    if (!box.elements.empty()) {
      std::copy(box.elements.begin(), box.elements.end(), m.values.begin());
      return m;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // The file is opened at the first request for a box that was not kept and stays open for the
    // next ones. Its position and the reader's state are shared, so the lock is held until the
    // matrix is copied.
    if (!in_) {
      in_ = TextIn::open(path_, 20, path_);
      state_ = std::make_unique<formats::BoxerState>();
    }
    TextOut listing("listing", 6);
    through_reader(
        SharedReader::Boxer, path_, listing, [&] { return in_->record_number(); },
        [&] {
          const formats::BoxerItem item =
              formats::boxer_item_at(*state_, {*in_, listing}, box.offset, box.record);
          std::copy(item.elements.begin(), item.elements.end(), m.values.begin());
        });
    return m;
  }

 private:
  struct Entry {
    MatrixBox covariance, correlation;
  };
  std::string path_;
  int groups_;
  std::vector<Entry> cases_;
  mutable std::mutex mutex_;
  mutable std::unique_ptr<TextIn> in_;
  mutable std::unique_ptr<formats::BoxerState> state_;
};

// Lists a MAT at its first mention and ignores later ones, so the materials stand in the order
// read_boxer meets them; ZA and AWR stay 0.
void add_material(CovarianceFile& out, int MAT) {
  if (!out.material(MAT)) out.materials.push_back({MAT, 0, 0});
}

}  // namespace

// Works in dependent steps: the boundary boxes fix the number of groups, which the vectors and
// matrices are then checked against, and the deviations wait in a map until the cases they belong
// to exist.
CovarianceFile read_boxer(const std::string& path, const Kept& kept) {
  Boxes boxes = read_boxes(path, kept);
  CovarianceFile out;
  out.path = path;
  out.kind = FileKind::Boxer;
  out.title = trimmed(boxes.first_label);
  if (boxes.boundaries.empty()) {
    io_failure(path +
               ": no boundary box (ITYPE 0) in the file; a BOXER covariance file "
               "begins with one");
  }

  for (const formats::BoxerItem& b : boxes.boundaries) {
    if (b.shape.ncol != 1 || b.shape.NROW < 2) {
      box_failure(path, b.header, b.record,
                  "a boundary vector of at least 2 values (NCOL = 1) expected");
    }
    std::vector<double> bounds = widened(b.elements);
    if (std::string fault = formats::boundary_order_fault(bounds, formats::Listed::LowestFirst);
        !fault.empty()) {
      box_failure(path, b.header, b.record, fault);
    }
    // The first boundary box sets the groups; later ones must match it value for value, with no
    // tolerance.
    if (out.boundaries.empty()) {
      out.boundaries = bounds;
    } else if (bounds != out.boundaries) {
      box_failure(path, b.header, b.record,
                  "the group structure of the first boundary box expected (covtool reads "
                  "files of one group structure)");
    }
    add_material(out, b.header.MAT);
  }
  const int G = out.groups();

  std::map<Key, std::vector<double>> deviations;
  for (const formats::BoxerItem& v : boxes.vectors) {
    if (v.shape.ncol != 1 || v.shape.NROW != G) {
      box_failure(path, v.header, v.record,
                  "a vector of " + std::to_string(G) + " values (NCOL = 1) expected");
    }
    const Key r{v.header.MAT, v.header.MT};
    add_material(out, r.first);
    if (v.header.ITYPE == 1) {
      out.cross_sections.push_back({r.first, r.second, widened(v.elements)});
    } else {
      // A later ITYPE 2 box of the same reaction replaces the earlier one, while each ITYPE 1 box
      // adds an entry.
      deviations[r] = widened(v.elements);
    }
  }

  std::map<Pair, std::size_t> case_of;
  bool any_covariance = false, any_correlation = false;
  auto matrices = std::make_shared<BoxerMatrices>(path, G);
  for (MatrixBox& m : boxes.matrices) {
    if (m.shape.NROW != G || m.shape.ncol != G) {
      box_failure(
          path, m.header, m.record,
          "a matrix of " + std::to_string(G) + " x " + std::to_string(G) + " groups expected");
    }
    const formats::BoxerHeader& h = m.header;
    const Pair key{h.MAT, h.MT, h.MAT1, h.MT1};
    // The map holds the index the new case is about to get: with 2 cases so far, a new pair gets
    // index 2 and number 3. A known pair keeps its index and joins its case. The key is ordered,
    // so a pair and its mirror image are two cases.
    auto [at, added] = case_of.try_emplace(key, out.cases.size());
    if (added) {
      Case c;
      c.number = static_cast<int>(out.cases.size()) + 1;
      c.MAT = h.MAT;
      c.MT = h.MT;
      c.MAT1 = h.MAT1;
      c.MT1 = h.MT1;
      out.cases.push_back(std::move(c));
      add_material(out, h.MAT);
      add_material(out, h.MAT1);
    }
    Case& c = out.cases[at->second];
    if (h.ITYPE == 3) {
      if (c.covariance_origin != Origin::Absent)
        box_failure(path, m.header, m.record, "one covariance box per pair");
      c.covariance_origin = Origin::Stored;
      // Taken before m is moved away as a whole; empty for a pair of two different reactions, as
      // matrix_box fills it only for self-covariances.
      c.diagonal = std::move(m.diagonal);
      matrices->add(c.number, Quantity::Covariance, std::move(m));
      any_covariance = true;
    } else {
      if (c.correlation_origin != Origin::Absent)
        box_failure(path, m.header, m.record, "one correlation box per pair");
      c.correlation_origin = Origin::Stored;
      matrices->add(c.number, Quantity::Correlation, std::move(m));
      any_correlation = true;
    }
  }
  out.stored = std::move(matrices);

  for (Case& c : out.cases) {
    // A reaction without an ITYPE 2 box leaves this side of the case untouched. The vector is
    // copied, not moved, because other cases may name the same reaction.
    if (auto d = deviations.find({c.MAT, c.MT}); d != deviations.end()) {
      c.row = {d->second, Origin::Stored};
    }
    if (auto d = deviations.find({c.MAT1, c.MT1}); d != deviations.end()) {
      c.column = {d->second, Origin::Stored};
    }
  }
  out.holds = any_covariance && any_correlation ? "relative covariances and correlations"
              : any_correlation                 ? "correlations"
                                                : "relative covariances";
  for (auto [ITYPE, n] : boxes.other) {
    out.notes.push_back(std::to_string(n) + " box(es) of ITYPE " + std::to_string(ITYPE) +
                        " not read: covtool reads ITYPE 0 to 4");
  }
  return out;
}

}  // namespace cov::tool
