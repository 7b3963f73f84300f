#include "media/mulaw_decoder.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace orvix {
namespace {

constexpr uint8_t kGuard = 0xA5;
// The resampler's lead: the sound of input byte k is at output sample 4 * (k + 8).
constexpr size_t kLeadSamples = 8 * 4;

// G.711 mu-law expansion, worked by hand from the code word.
int16_t Expand(uint8_t code) {
  const uint8_t u = static_cast<uint8_t>(~code);
  const int magnitude = ((((u & 0x0F) << 3) + 0x84) << ((u >> 4) & 7)) - 0x84;
  return static_cast<int16_t>((u & 0x80) ? -magnitude : magnitude);
}

// The code word whose expansion lies nearest to value.
uint8_t Compress(int value) {
  uint8_t best = 0xFF;
  for (int code = 0; code < 256; ++code) {
    if (std::abs(Expand(static_cast<uint8_t>(code)) - value) <
        std::abs(Expand(best) - value)) {
      best = static_cast<uint8_t>(code);
    }
  }
  return best;
}

std::vector<int16_t> Samples(const uint8_t* pcm, uint32_t length) {
  std::vector<int16_t> samples(length / 2);
  if (!samples.empty()) std::memcpy(samples.data(), pcm, samples.size() * 2);  // data() may be null
  return samples;
}

struct Decoder : ::testing::Test {
  void SetUp() override { ASSERT_NE(decoder, nullptr); }

  // Decodes into a buffer of kPcmBufferSize followed by guard bytes that must stay untouched.
  std::vector<int16_t> Decode(const std::vector<uint8_t>& input, uint32_t expectLeftOver = 0) {
    std::array<uint8_t, kPcmBufferSize + 64> pcm;
    pcm.fill(kGuard);
    const MulawDecoder::Output out =
        decoder->Decode(input.data(), static_cast<uint32_t>(input.size()), pcm.data(), kPcmBufferSize);
    EXPECT_LE(out.pcmBytes, kPcmBufferSize);
    EXPECT_EQ(out.leftOver, expectLeftOver);
    for (size_t i = kPcmBufferSize; i < pcm.size(); ++i) EXPECT_EQ(pcm[i], kGuard) << i;
    return Samples(pcm.data(), std::min(out.pcmBytes, kPcmBufferSize));
  }

  std::unique_ptr<MulawDecoder> decoder = MulawDecoder::Create();
};

// Two decoders share no state: each starts with its own silence and keeps its own history.
TEST(MulawDecoders, AreIndependentOfEachOther) {
  auto loud = MulawDecoder::Create();
  auto quiet = MulawDecoder::Create();
  ASSERT_NE(loud, nullptr);
  ASSERT_NE(quiet, nullptr);
  std::vector<uint8_t> pcm(kPcmBufferSize);
  const std::vector<uint8_t> loudInput(512, 0x00);
  const std::vector<uint8_t> quietInput(512, 0xFF);  // expands to 0
  ASSERT_EQ(loud->Decode(loudInput.data(), 512, pcm.data(), kPcmBufferSize).pcmBytes, kPcmBufferSize);
  // Nothing of the loud decoder's filter tail reaches the other one.
  ASSERT_EQ(quiet->Decode(quietInput.data(), 512, pcm.data(), kPcmBufferSize).pcmBytes, kPcmBufferSize);
  for (int16_t s : Samples(pcm.data(), kPcmBufferSize)) ASSERT_EQ(s, 0);
  // The loud decoder carries on where it was: no silence is put in front of its next record.
  ASSERT_EQ(loud->Decode(loudInput.data(), 512, pcm.data(), kPcmBufferSize).pcmBytes, kPcmBufferSize);
  for (int16_t s : Samples(pcm.data(), kPcmBufferSize)) ASSERT_EQ(s, Expand(0x00));
}

TEST_F(Decoder, MissingBuffersTakeNothing) {
  const uint8_t input[4] = {0, 1, 2, 3};
  std::array<uint8_t, kPcmBufferSize> pcm;
  pcm.fill(kGuard);
  struct Case {
    const char* what;
    const uint8_t* input;
    uint8_t* pcm;
    uint32_t capacity;
  } cases[] = {
      {"no input", nullptr, pcm.data(), kPcmBufferSize},
      {"no output", input, nullptr, kPcmBufferSize},
      {"room for less than one input byte", input, pcm.data(), kPcmBytesPerInputByte - 1},
  };
  for (const Case& c : cases) {
    const MulawDecoder::Output out = decoder->Decode(c.input, 4, c.pcm, c.capacity);
    EXPECT_EQ(out.pcmBytes, 0u) << c.what;
    EXPECT_EQ(out.leftOver, 4u) << c.what;  // all of it, so a caller never loops on it
  }
  for (uint8_t b : pcm) ASSERT_EQ(b, kGuard);
  // Empty input is no error, with or without an address.
  EXPECT_EQ(decoder->Decode(nullptr, 0, pcm.data(), kPcmBufferSize).leftOver, 0u);
  EXPECT_EQ(decoder->Decode(input, 0, pcm.data(), kPcmBufferSize).pcmBytes, 0u);
}

TEST_F(Decoder, EveryInputByteBecomesFourSamplesAndOversizedInputNeverOverruns) {
  struct Case {
    uint32_t input;
    uint32_t pcm;
    uint32_t further;
  } cases[] = {{512, 4096, 0},      {0, 0, 0},         {160, 1280, 0},
               {513, 4096, 1},      {4096, 4096, 3584}, {65536, 4096, 65024},
               {512, 4096, 0}};
  for (const Case& c : cases) {
    const auto pcm = Decode(std::vector<uint8_t>(c.input, 0x80), c.further);
    EXPECT_EQ(pcm.size() * 2, c.pcm) << c.input;
  }
  // The resampler may hold a lone sample back; it comes out with the next record.
  const auto one = Decode(std::vector<uint8_t>(1, 0x80));
  const auto next = Decode(std::vector<uint8_t>(160, 0x80));
  EXPECT_EQ((one.size() + next.size()) * 2, 161u * 8);
}

TEST_F(Decoder, SmallerCapacityIsNeverWrittenPast) {
  std::array<uint8_t, 200> pcm;
  pcm.fill(kGuard);
  const std::vector<uint8_t> input(512, 0x00);
  const MulawDecoder::Output out = decoder->Decode(input.data(), 512, pcm.data(), 100);
  EXPECT_EQ(out.pcmBytes, 96u);
  EXPECT_EQ(out.leftOver, 500u);
  for (size_t i = 100; i < pcm.size(); ++i) EXPECT_EQ(pcm[i], kGuard) << i;
}

TEST_F(Decoder, SamplesCarryTheExpandedMulawValues) {
  const uint8_t codes[] = {0xFF, 0x7F, 0x00, 0x80, 0xF0, 0x70, 0xC0, 0x40, 0xA5, 0x12};
  const int16_t byHand[] = {0, 0, -32124, 32124, 120, -120, 1884, -1884};
  for (size_t i = 0; i < std::size(byHand); ++i) EXPECT_EQ(Expand(codes[i]), byHand[i]) << i;

  std::vector<uint8_t> record(512);
  for (size_t i = 0; i < record.size(); ++i) record[i] = codes[i % std::size(codes)];
  std::vector<int16_t> pcm = Decode(record);
  const auto more = Decode(std::vector<uint8_t>(512, 0xFF));
  pcm.insert(pcm.end(), more.begin(), more.end());
  // The silence the decoder starts with; between its samples the filter already rises.
  for (size_t k = 0; k < kLeadSamples; k += 4) EXPECT_EQ(pcm[k], 0) << "lead " << k;
  for (size_t k = 0; k < record.size(); ++k) {
    ASSERT_EQ(pcm[kLeadSamples + 4 * k], Expand(record[k])) << "input byte " << k;
  }
}

TEST_F(Decoder, ToneKeepsItsPitch) {
  constexpr double kPi = 3.14159265358979323846;
  for (double hz : {440.0, 1000.0, 3000.0}) {
    std::vector<int16_t> pcm;
    for (int record = 0; record < 32; ++record) {  // 2.048 s in records of 512 bytes
      std::vector<uint8_t> input(512);
      for (int i = 0; i < 512; ++i) {
        const double t = (record * 512 + i) / 8000.0;
        input[static_cast<size_t>(i)] = Compress(static_cast<int>(16000 * std::sin(2 * kPi * hz * t)));
      }
      const auto out = Decode(input);
      ASSERT_EQ(out.size(), 2048u);
      pcm.insert(pcm.end(), out.begin(), out.end());
    }
    // Count rising zero crossings over two whole seconds past the lead.
    int crossings = 0;
    for (size_t i = kLeadSamples + 1; i < kLeadSamples + 64000; ++i) {
      if (pcm[i - 1] < 0 && pcm[i] >= 0) ++crossings;
    }
    EXPECT_NEAR(crossings / 2.0, hz, 1.0) << hz;
  }
}

TEST(MulawDecoders, DecodeSideBySideOnTwoThreads) {
  auto run = [](uint8_t code, bool* ok) {
    const auto decoder = MulawDecoder::Create();
    *ok = decoder != nullptr;
    const std::vector<uint8_t> input(512, code);
    std::vector<uint8_t> pcm(kPcmBufferSize);
    for (int i = 0; i < 200 && *ok; ++i) {
      const uint32_t length = decoder->Decode(input.data(), 512, pcm.data(), kPcmBufferSize).pcmBytes;
      *ok = length == kPcmBufferSize;
      const auto samples = Samples(pcm.data(), length);
      // Past the first call the whole buffer is the steady value.
      if (i > 0) *ok = *ok && samples.front() == Expand(code) && samples.back() == Expand(code);
    }
  };
  bool okA = false;
  bool okB = false;
  std::thread a(run, uint8_t{0x00}, &okA);
  std::thread b(run, uint8_t{0x80}, &okB);
  a.join();
  b.join();
  EXPECT_TRUE(okA);
  EXPECT_TRUE(okB);
}

}  // namespace
}  // namespace orvix
