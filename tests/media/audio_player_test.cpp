#include "media/audio_player.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "media/no_sound_device.h"

namespace orvix {
namespace {

// Below the half-second start level the output keeps what it is fed, device or not, so its
// held bytes show what the player decoded.
TEST(AudioPlayer, DecodesALongPayloadWholeAndDropsRecordsWithoutADecoder) {
  NoSoundDevice device;
  // More than two decode calls take, and an odd length so the last call is a short one.
  const std::vector<uint8_t> payload(2 * kMaxInputPerCall + 101, 0x00);
  const auto length = static_cast<uint32_t>(payload.size());

  AudioPlayer player(device);
  ASSERT_TRUE(player.HasDecoder());
  EXPECT_FALSE(player.Open());  // sets the start level all the same
  player.HandleRecord(payload.data(), length);
  player.HandleRecord(payload.data(), length);  // the lone sample held back comes out now
  EXPECT_EQ(player.output().HeldBytes(), 2 * length * kPcmBytesPerInputByte);

  AudioPlayer withoutDecoder(device, nullptr);  // as when none can be created
  EXPECT_FALSE(withoutDecoder.HasDecoder());
  withoutDecoder.Open();
  withoutDecoder.HandleRecord(payload.data(), length);
  EXPECT_EQ(withoutDecoder.output().HeldBytes(), 0u);
}

}  // namespace
}  // namespace orvix
