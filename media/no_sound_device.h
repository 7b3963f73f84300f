#pragma once
// The sound device of a client that plays no sound (the command-line tools, most tests): it
// never opens, so the audio output stays closed and sound records are dropped, exactly as on a
// machine without a sound output.

#include "media/audio_device.h"

namespace orvix {

class NoSoundDevice final : public AudioDevice {
 public:
  bool Open(AudioDeviceListener&) override { return false; }
  bool Write(uint32_t, const uint8_t*, uint32_t) override { return false; }
  void Reset() override {}
  void Close() override {}
};

}  // namespace orvix
