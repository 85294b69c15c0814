// The BOXER reader (formats/boxer.*) on a fuzzed file, with a few requests
// one after another on the same file and state, as a run makes them.
//
// Input: byte 0 chooses the reader (bit 0: covprobe's, otherwise
// covregrid's) and the number of requests (bits 1 to 3, plus 1). Each request
// is 21 bytes: ITYPE (one byte, taken modulo 10), MAT, MT, MAT1 and MT1 (four
// bytes each, little-endian), NDIM and the room of the output array (two
// bytes each). covprobe's reader stores with the row count of the box it
// finds, always into the program's matrix store, so it takes neither. The
// rest of the input is the file.
#include "formats/boxer.hpp"

#include <cstdint>
#include <exception>
#include <span>
#include <string>
#include <vector>

#include "fuzz/support.hpp"
#include "records/text_io.hpp"
#include "runtime/stop.hpp"

namespace {

struct Request {
  int ITYPE, MAT, MT, MAT1, MT1, NDIM, room;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  cov::fuzz::Fields f(data, size);
  const std::uint8_t mode = f.byte();
  const bool probe = (mode & 1) != 0;
  const int requests = ((mode >> 1) & 7) + 1;
  std::vector<Request> list;
  for (int k = 0; k < requests; ++k) {
    Request r{};
    r.ITYPE = f.byte() % 10;
    r.MAT = f.int32();
    r.MT = f.int32();
    r.MAT1 = f.int32();
    r.MT1 = f.int32();
    r.NDIM = f.byte() | (f.byte() << 8);
    r.room = f.byte() | (f.byte() << 8);
    list.push_back(r);
  }
  auto file = cov::TextIn::from_memory(std::string(f.rest()), "cova.lib", 20);
  cov::TextOut listing("standard output", 6);
  cov::formats::BoxerState state;
  const cov::formats::BoxerIo io{*file, listing};
  // covprobe's matrix store and the order it passes on.
  std::vector<double> store(40000);
  try {
    for (const Request& r : list) {
      const cov::formats::BoxerRequest keys{r.ITYPE, r.MAT, r.MT, r.MAT1, r.MT1};
      if (probe) {
        cov::formats::boxr_probe(state, io, keys, std::span<double>(store));
      } else {
        std::vector<float> out(static_cast<std::size_t>(r.room));
        cov::formats::boxr_regrid(state, io, keys, {out, r.NDIM});
      }
    }
    cov::fuzz::note_end("boxer", nullptr);
  } catch (const cov::Stop& s) {
    cov::fuzz::note_end("boxer", &s);
    // A stop is how the reader refuses a file: an expected end.
  } catch (const std::exception& e) {
    cov::fuzz::finding(std::string("internal error: ") + e.what());
  }
  return 0;
}
