// The parameter sets a key frame carries among its own units: kept for the key frames after
// it, replaced by the next key frame that carries sets, left alone by one that carries none or
// sets too large to keep.

#include <gtest/gtest.h>

#include <vector>

#include "media/in_band_parameter_sets.h"

namespace orvix {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Unit(uint8_t firstByte, size_t bodyBytes, bool shortStartCode = false) {
  Bytes u = shortStartCode ? Bytes{0, 0, 1} : Bytes{0, 0, 0, 1};
  u.push_back(firstByte);
  u.insert(u.end(), bodyBytes, 0xAB);
  return u;
}

Bytes Join(std::initializer_list<Bytes> units) {
  Bytes all;
  for (const Bytes& u : units) all.insert(all.end(), u.begin(), u.end());
  return all;
}

const Bytes kSps = Unit(0x67, 12);
const Bytes kPps = Unit(0x68, 3);
const Bytes kOtherSps = Unit(0x67, 20, true);
const Bytes kIdr = Unit(0x65, 40);
const Bytes kSei = Unit(0x06, 5);

Bytes Kept(const InBandParameterSets& sets) { return Bytes(sets.Data(), sets.Data() + sets.Length()); }

TEST(InBandParameterSets, KeyFramesThatCarrySetsReplaceTheKeptOnes) {
  InBandParameterSets sets;
  const Bytes plain = Join({kIdr});
  ASSERT_TRUE(sets.TakeFrom(plain.data(), static_cast<uint32_t>(plain.size())));
  EXPECT_TRUE(sets.Empty()) << "a key frame without sets leaves the connection's own in use";

  const struct {
    const char* name;
    Bytes keyFrame;
    Bytes kept;
  } steps[] = {
      {"sets among other units, in their order", Join({kSei, kSps, kPps, kIdr}), Join({kSps, kPps})},
      {"a key frame without sets keeps the last ones", Join({kSei, kIdr}), Join({kSps, kPps})},
      {"new sets, three-byte start code", Join({kOtherSps, kPps, kIdr}), Join({kOtherSps, kPps})},
      {"a picture set alone replaces both", Join({kPps, kIdr}), Join({kPps})},
  };
  for (const auto& step : steps) {
    EXPECT_TRUE(sets.TakeFrom(step.keyFrame.data(), static_cast<uint32_t>(step.keyFrame.size()))) << step.name;
    EXPECT_EQ(Kept(sets), step.kept) << step.name;
  }

  sets.Clear();  // a new connection
  EXPECT_TRUE(sets.Empty());
}

TEST(InBandParameterSets, SetsTooLargeToKeepLeaveTheKeptOnes) {
  InBandParameterSets sets;
  const Bytes first = Join({kSps, kPps, kIdr});
  ASSERT_TRUE(sets.TakeFrom(first.data(), static_cast<uint32_t>(first.size())));
  const Bytes huge = Join({Unit(0x67, InBandParameterSets::kMaxBytes), kPps, kIdr});
  EXPECT_FALSE(sets.TakeFrom(huge.data(), static_cast<uint32_t>(huge.size())));
  EXPECT_EQ(Kept(sets), Join({kSps, kPps}));
  // Exactly the limit is kept.
  const Bytes atLimit = Join({Unit(0x67, InBandParameterSets::kMaxBytes - 5), kIdr});
  EXPECT_TRUE(sets.TakeFrom(atLimit.data(), static_cast<uint32_t>(atLimit.size())));
  EXPECT_EQ(sets.Length(), InBandParameterSets::kMaxBytes);
}

}  // namespace
}  // namespace orvix
