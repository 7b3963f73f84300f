#pragma once
// Audio for --audio: a steady tone whose pitch names the channel group (440 Hz times group
// + 1), as G.711 mu-law at 8 kHz mono. The client's decoder turns each byte into four 16-bit
// samples at 32 kHz (8 bytes), so a record of at most 512 bytes fits its 4,096-byte buffer.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvix::recorder {

inline constexpr int kAudioSampleRate = 8000;
inline constexpr size_t kMaxAudioRecordSamples = 4096 / 8;

uint8_t LinearToMuLaw(int16_t sample);
int16_t MuLawToLinear(uint8_t code);

inline double ToneFrequency(int group) { return 440.0 * (group + 1); }

class ToneGenerator {
 public:
  // Appends the mu-law samples that cover `ticks90k` of playing time (fractions carried to
  // the next call so the sample count never drifts from the clock).
  void Generate(int group, uint32_t ticks90k, std::vector<uint8_t>& out);

 private:
  double phase_ = 0.0;
  uint64_t remainder_ = 0;  // in units of 1/(90000) sample
};

}  // namespace orvix::recorder
