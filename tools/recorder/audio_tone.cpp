/*
 * Converts between 16-bit linear samples and G.711 mu-law bytes, and makes the tone's bytes for a
 * span of 90 kHz clock ticks while keeping phase and fractional samples between calls.
 */
#include "tools/recorder/audio_tone.h"

#include <algorithm>
#include <cmath>

namespace orvix::recorder {

uint8_t LinearToMuLaw(int16_t sample) {
  constexpr int kBias = 0x84;
  constexpr int kClip = 32635;
  int s = sample;
  const int sign = s < 0 ? 0x80 : 0;
  if (s < 0) s = -s;
  // The bias lifts every magnitude above 0x80, so the exponent search always stops at a set bit;
  // sample 0 gives s = 132, exponent 0, mantissa 0, and the byte 0xFF.
  s = std::min(s, kClip) + kBias;
  int exponent = 7;
  for (int mask = 0x4000; (s & mask) == 0 && exponent > 0; mask >>= 1) --exponent;
  const int mantissa = (s >> (exponent + 3)) & 0x0F;
  return static_cast<uint8_t>(~(sign | (exponent << 4) | mantissa));
}

int16_t MuLawToLinear(uint8_t code) {
  code = static_cast<uint8_t>(~code);
  const int sign = code & 0x80;
  const int exponent = (code >> 4) & 0x07;
  const int mantissa = code & 0x0F;
  // Undoes the bias: the byte 0xFF decodes to (0 + 132) << 0 - 132 = 0.
  const int magnitude = (((mantissa << 3) + 0x84) << exponent) - 0x84;
  return static_cast<int16_t>(sign ? -magnitude : magnitude);
}

void ToneGenerator::Generate(int group, uint32_t ticks90k, std::vector<uint8_t>& out) {
  // For example, 3,000 ticks give 24,000,000 / 90,000 = 266 samples, and the remainder of 60,000
  // is carried into the next call.
  const uint64_t total = remainder_ + uint64_t{ticks90k} * kAudioSampleRate;
  const uint64_t count = total / 90000;
  remainder_ = total % 90000;
  const double step = 2.0 * M_PI * ToneFrequency(group) / kAudioSampleRate;
  for (uint64_t i = 0; i < count; ++i) {
    out.push_back(LinearToMuLaw(static_cast<int16_t>(8000.0 * std::sin(phase_))));
    phase_ = std::fmod(phase_ + step, 2.0 * M_PI);
  }
}

}  // namespace orvix::recorder
