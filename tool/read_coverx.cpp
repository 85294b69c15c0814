// A COVERX file (text or binary) into the model, through the shared COVERX
// reader, which reads it once from its start. The file holds the groups from
// the highest energy down: every vector and matrix is reversed into the
// model's increasing order.
#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <span>

#include "formats/boundaries.hpp"
#include "formats/coverx.hpp"
#include "runtime/stop.hpp"
#include "tool/input.hpp"
#include "tool/reader_stop.hpp"
#include "tool/text.hpp"

namespace cov::tool {

namespace {

std::vector<double> reversed(const std::vector<float>& v) {
  return std::vector<double>(v.rbegin(), v.rend());
}

// The first half of a 6D record holds cross sections when it is not all
// zeros (what a file without them holds) and not all ones.
bool real_cross_sections(const std::vector<float>& v) {
  const bool zeros = std::all_of(v.begin(), v.end(), [](float x) { return x == 0.0f; });
  const bool ones = std::all_of(v.begin(), v.end(), [](float x) { return x == 1.0f; });
  return !v.empty() && !zeros && !ones;
}

// A matrix of the file (column-major, group 1 the highest) in the model's
// layout: (r, g) from 1 at (g - 1) n + r - 1 is the model's (n - r, n - g).
template <class Real>
void into_model(std::span<const Real> values, Matrix& m) {
  const int n = m.n;
  for (int g = 0; g < n; ++g) {
    for (int r = 0; r < n; ++r) {
      m.at(n - 1 - r, n - 1 - g) =
          static_cast<double>(values[static_cast<std::size_t>(g) * static_cast<std::size_t>(n) +
                                     static_cast<std::size_t>(r)]);
    }
  }
}

// The matrices of the file's cases, by case number: their values where the
// reading kept them (4-byte reals, as the file holds them), else read again.
class CoverxMatrices : public StoredMatrices {
 public:
  CoverxMatrices(std::string path, bool binary) : path_(std::move(path)), binary_(binary) {}

  struct Entry {
    formats::CoverxMatrix at;   // without its values
    std::vector<float> values;  // empty when not kept
  };
  void add(Entry e) { entries_.push_back(std::move(e)); }
  void set_sizes(const formats::CoverxSizes& sizes) { sizes_ = sizes; }

  Matrix read(const Case& c, Quantity) const override {
    const Entry& e = entries_.at(static_cast<std::size_t>(c.number - 1));
    Matrix m(e.at.ngroup);
    if (!e.values.empty()) {
      into_model<float>(e.values, m);
      return m;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (!state_) {
      if (binary_) {
        records_ = BinaryIn::open(path_, 20, path_);
      } else {
        text_ = TextIn::open(path_, 20, path_);
      }
      state_ = std::make_unique<formats::CoverxState>();
    }
    formats::CoverxFile file =
        binary_ ? formats::CoverxFile(*records_) : formats::CoverxFile(*text_);
    TextOut listing("listing", 6);
    auto record = [&]() -> long {
      return binary_ ? records_->record_number() : text_->record_number();
    };
    through_reader(SharedReader::Coverx, path_, listing, record, [&] {
      const formats::CoverxMatrix again =
          formats::coverx_matrix_at(*state_, file, listing, sizes_, e.at);
      into_model<double>(again.values, m);
    });
    return m;
  }

 private:
  std::string path_;
  bool binary_;
  formats::CoverxSizes sizes_;
  std::vector<Entry> entries_;
  mutable std::mutex mutex_;
  mutable std::unique_ptr<TextIn> text_;
  mutable std::unique_ptr<BinaryIn> records_;
  mutable std::unique_ptr<formats::CoverxState> state_;
};

}  // namespace

CovarianceFile read_coverx(const std::string& path, bool binary, const Kept& kept) {
  std::unique_ptr<TextIn> text;
  std::unique_ptr<BinaryIn> records;
  if (binary) {
    records = BinaryIn::open(path, 20, path);
  } else {
    text = TextIn::open(path, 20, path);
  }
  formats::CoverxFile file = binary ? formats::CoverxFile(*records) : formats::CoverxFile(*text);
  TextOut listing("listing", 6);
  auto state = std::make_unique<formats::CoverxState>();

  CovarianceFile out;
  out.path = path;
  out.kind = binary ? FileKind::CoverxBinary : FileKind::CoverxText;
  out.holds = "relative covariances";
  formats::CoverxContents contents;
  auto matrices = std::make_shared<CoverxMatrices>(path, binary);
  std::size_t kept_bytes = 0;
  auto record = [&]() -> long { return binary ? records->record_number() : text->record_number(); };
  through_reader(SharedReader::Coverx, path, listing, record, [&] {
    contents = formats::coverx_contents(*state, file, listing, [&](const formats::CoverxMatrix& m) {
      Case c;
      c.number = static_cast<int>(out.cases.size()) + 1;
      c.MAT = m.MAT;
      c.MT = m.MT;
      c.MAT1 = m.MAT1;
      c.MT1 = m.MT1;
      const auto n = static_cast<std::size_t>(m.ngroup);
      if (c.self()) {
        // In the model's order: the file's last group first.
        for (std::size_t g = n; g-- > 0;) c.diagonal.push_back(m.values[g * n + g]);
      }
      c.covariance_origin = Origin::Stored;
      CoverxMatrices::Entry e{
          {m.MAT, m.MT, m.MAT1, m.MT1, m.ngroup, m.record, m.offset, m.number, {}}, {}};
      const std::size_t bytes = m.values.size() * sizeof(float);
      if (kept.keeps(c) && kept_bytes + bytes <= kKeptBytes) {
        kept_bytes += bytes;
        e.values.assign(m.values.begin(), m.values.end());
      }
      matrices->add(std::move(e));
      out.cases.push_back(std::move(c));
    });
  });
  matrices->set_sizes(contents.sizes);
  out.stored = std::move(matrices);
  if (contents.boundaries.empty()) {
    io_failure(path + ": no group boundaries (3D record, nngrup = 0); covtool needs them");
  }
  if (std::string fault =
          formats::boundary_order_fault(contents.boundaries, formats::Listed::HighestFirst);
      !fault.empty()) {
    io_failure(path + ", 3D record: " + fault);
  }
  out.boundaries = reversed(contents.boundaries);
  out.title = trimmed(contents.words);  // the 2D description words

  // The deviations of a reaction are those of its last pair, as the reader
  // takes them.
  std::map<std::pair<int, int>, const formats::CoverxPair*> pair_of;
  for (const formats::CoverxPair& p : contents.pairs) {
    if (!out.material(p.MAT)) out.materials.push_back({p.MAT, 0, 0});
    pair_of[{p.MAT, p.MT}] = &p;
    out.listed.push_back({p.MAT, p.MT});
  }
  for (const formats::CoverxPair& p : contents.pairs) {
    if (pair_of[{p.MAT, p.MT}] == &p && real_cross_sections(p.first)) {
      out.cross_sections.push_back({p.MAT, p.MT, reversed(p.first)});
    }
  }
  for (Case& c : out.cases) {
    if (auto p = pair_of.find({c.MAT, c.MT}); p != pair_of.end()) {
      c.row = {reversed(p->second->deviations), Origin::Stored};
    }
    if (auto p = pair_of.find({c.MAT1, c.MT1}); p != pair_of.end()) {
      c.column = {reversed(p->second->deviations), Origin::Stored};
    }
  }
  return out;
}

}  // namespace cov::tool
