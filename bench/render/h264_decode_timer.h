#pragma once
// The cost of decoding one picture with libavcodec's H.264 decoder (one thread), measured on a
// short stream encoded in the same run with libx264, so the figure belongs to this machine.

namespace orvix::bench {

// Milliseconds per decoded picture of width x height, or a negative value if no encoder or
// decoder is available.
double H264DecodeMilliseconds(int width, int height);

}  // namespace orvix::bench
