// The COVERX reader (formats/coverx.*) on a fuzzed file, with a few requests
// one after another on the same file and state, as a run makes them. Shared
// by the text and the binary targets.
//
// Input: byte 0 chooses the reader (bit 0: covprobe's, text only; otherwise
// covregrid's) and the number of requests (bits 1 to 3, plus 1); byte 1 is NG,
// the caller's group count; byte 2 NCAS (0 lets the reader fill the case
// list). Each request is 16 bytes: MAT, MT, MAT1 and MT1, four bytes each,
// little-endian. The rest of the input is the file. The output arrays have
// the sizes the programs give them: NG + 1 boundaries, NG deviations twice
// and NG x NG matrix values.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "formats/coverx.hpp"
#include "fuzz/support.hpp"
#include "records/binary.hpp"
#include "records/text_io.hpp"
#include "runtime/stop.hpp"

namespace cov::fuzz {

inline void coverx_requests(const std::uint8_t* data, std::size_t size, bool binary) {
  struct Request {
    int MAT, MT, MAT1, MT1;
  };
  Fields f(data, size);
  const std::uint8_t mode = f.byte();
  const bool probe = !binary && (mode & 1) != 0;
  const int requests = ((mode >> 1) & 7) + 1;
  const int NG = f.byte();
  int NCAS = f.byte();
  std::vector<Request> list;
  for (int k = 0; k < requests; ++k) list.push_back({f.int32(), f.int32(), f.int32(), f.int32()});

  std::unique_ptr<TextIn> text;
  std::unique_ptr<BinaryIn> bin;
  if (binary) {
    bin = BinaryIn::from_memory(std::string(f.rest()), "cova.lib", 20);
  } else {
    text = TextIn::from_memory(std::string(f.rest()), "cova.lib", 20);
  }
  TextOut listing("standard output", 6);
  formats::CoverxState state;
  const std::size_t ng = static_cast<std::size_t>(NG);
  try {
    const formats::CoverxIo io{binary ? formats::CoverxFile(*bin) : formats::CoverxFile(*text),
                               listing};
    // A request without a case list (NCAS = 0) gives the caller its list.
    auto request = [&](const Request& r) {
      return formats::CoverxRequest{r.MAT, r.MT, r.MAT1, r.MT1, NG, NCAS == 0};
    };
    auto take = [&](const formats::CoverxResult& result, bool listed) {
      if (listed) NCAS = static_cast<int>(result.reactions.size());
    };
    if (probe) {
      std::vector<double> EB(ng + 1), SD1(ng), SD2(ng), CV(ng * ng);
      for (const Request& r : list) {
        const formats::CoverxRequest rq = request(r);
        take(formats::rdcvx_probe(state, io, rq, {EB, SD1, SD2, CV}), rq.list_reactions);
      }
    } else {
      std::vector<float> EB(ng + 1), SD1(ng), SD2(ng), CV(ng * ng);
      for (const Request& r : list) {
        const formats::CoverxRequest rq = request(r);
        take(formats::rdcvx_regrid(state, io, rq, {EB, SD1, SD2, CV}), rq.list_reactions);
      }
    }
    note_end("coverx", nullptr);
  } catch (const Stop& s) {
    note_end("coverx", &s);
    // A stop is how the reader refuses a file: an expected end.
  } catch (const std::exception& e) {
    finding(std::string("internal error: ") + e.what());
  }
}

}  // namespace cov::fuzz
