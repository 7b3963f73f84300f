// Feeds arbitrary bytes from a client to the recorder simulator's request reader, in pieces
// whose sizes come from the input too, and takes requests out as the simulator's connection
// does: until the reader needs more, or it refuses the bytes (bad marks, a body too large),
// which closes the connection. Every request handed out must be whole: a valid header and a
// body of exactly its announced length, never above the largest the reader accepts.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "tools/recorder/request_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using orvix::recorder::RequestReader;
  RequestReader reader;
  orvix::recorder::ReceivedRequest request;
  size_t at = 0;
  while (at < size) {
    const size_t piece = 1 + data[at] % 64;
    ++at;
    const size_t n = piece < size - at ? piece : size - at;
    reader.Append(data + at, n);
    at += n;
    for (;;) {
      const RequestReader::Result r = reader.Next(request);
      if (r == RequestReader::Result::kNeedMore) break;
      if (r != RequestReader::Result::kRequest) return 0;  // the connection closes
      if (!orvix::HasValidMarks(request.header) || request.body.size() != request.header.bodyLength ||
          request.body.size() > orvix::recorder::kMaxRequestBody) {
        std::abort();
      }
    }
  }
  return 0;
}
