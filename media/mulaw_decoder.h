#pragma once
// The audio decoder: G.711 mu-law records from the recorder (8,000 Hz mono) decoded into
// 16-bit mono PCM at 32,000 Hz, behind the three calls the decode thread makes.
//
// Handles index a small fixed table guarded by one mutex, so any thread may init, decode
// and release; one handle's calls are serialised by that mutex as well.
//
// Output size: every input byte becomes four samples (eight bytes), so kPcmBufferSize bytes
// hold the decode of at most kMaxInputPerCall input bytes. The resampler's filter looks
// eight input samples ahead: a handle starts primed with that much silence, so the sound
// comes out 1 ms late and each call yields eight bytes per input byte (a record of a
// single byte may come out with the next one).

#include <cstdint>

namespace orvix {

// The only codec the recorder sends: G.711 mu-law, 8 kHz, mono.
inline constexpr int kAudioCodecMulaw = 2;
// Size of the PCM buffer the seven-argument decode call writes into.
inline constexpr uint32_t kPcmBufferSize = 4096;
inline constexpr uint32_t kPcmBytesPerInputByte = 8;
inline constexpr uint32_t kMaxInputPerCall = kPcmBufferSize / kPcmBytesPerInputByte;
inline constexpr int kPcmSampleRate = 32000;
// Handles open at once; the viewer needs one.
inline constexpr int kMaxAudioDecoders = 4;

// Returns a handle for `codec` (only kAudioCodecMulaw), or -1 when the codec is unknown,
// the table is full or the decoder cannot be set up.
int CODECAPI_AudioDecodeInit(int codec);

// Decodes `inputLength` mu-law bytes into `pcm`, which must hold kPcmBufferSize bytes.
// `*pcmLength` receives the bytes written. Input beyond what fits (kMaxInputPerCall bytes)
// is not decoded: the PCM that fits is kept and `*further` receives the count of input bytes
// left over (0 when all were decoded; `further` may be null). Returns 1 on success, 0 on a
// bad handle, codec or argument (then `*pcmLength` is 0 and nothing is written).
int CODECAPI_AudioDecodeProcess(int handle, int codec, const uint8_t* input, uint32_t inputLength,
                                uint8_t* pcm, uint32_t* pcmLength, uint32_t* further);

// The same with an explicit capacity of `pcm` in bytes: at most pcmCapacity / 8 input bytes
// are decoded, and nothing is ever written past pcmCapacity bytes.
int CODECAPI_AudioDecodeProcess(int handle, int codec, const uint8_t* input, uint32_t inputLength,
                                uint8_t* pcm, uint32_t pcmCapacity, uint32_t* pcmLength,
                                uint32_t* further);

// Releases the handle; unknown handles are ignored.
void CODECAPI_AudioDecodeDeInit(int handle, int codec);

}  // namespace orvix
