// A stream-info body (RSP_LIVE_INFO / RSP_PLAY_INFO) read the way the receive thread reads it:
// the 512-byte copy, its date, time, group and titles, the stream time shown through the
// recorder clock, and the parameter sets taken from the embedded set-up record.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "wire/date_time_record.h"
#include "wire/packed_date_time.h"
#include "wire/parameter_sets.h"
#include "wire/stream_info_record.h"
#include "wire/recorder_clock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orvix;
  // Read whether or not the magic matches, so inputs that miss it still reach the rest.
  (void)HasStreamInfoMagic(data, size);
  StreamInfoCopy copy;
  StoreStreamInfo(data, size, copy);
  (void)copy.channelGroup();
  (void)copy.configWords();
  for (size_t i = 0; i < kTitleCount; ++i) {
    const CameraTitle title = copy.title(i);
    if (title[kTitleUnits] != 0) std::abort();  // a title always ends in a NUL
  }

  DateTimeRecord at{};
  UnpackDateTime(copy.date(), copy.time(), at);
  static RecorderClock clock;
  (void)clock.ToShownTime(at);

  ParameterSets sets;
  sets.BeginConnection();
  sets.Load(copy);
  if (sets.Length() > ParameterSets::kCapacity) std::abort();
  if (sets.IsPending() && sets.Length() != 0) std::abort();
  return 0;
}
