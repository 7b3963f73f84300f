#pragma once
// The fault flags, counted against the media records sent on one connection (the bad key
// frame against the key frames of playback).

#include <cstdint>

#include "tools/recorder/options.h"

namespace orvix::recorder {

struct FaultActions {
  bool close = false;
  bool garbage = false;
  bool oversize = false;
  bool stall = false;
  bool error = false;
};

class FaultPlan {
 public:
  // `connectionNumber`: 1 for the first connection served, and so on.
  FaultPlan(const FaultOptions& options, uint64_t connectionNumber)
      : options_(options),
        connectionNumber_(connectionNumber),
        faultsApply_(options.faultConnections == 0 || connectionNumber <= options.faultConnections) {}

  bool RefuseLogin() const {
    return options_.refuseLoginFrom != 0 && connectionNumber_ >= options_.refuseLoginFrom;
  }

  // Called after each media record has been sent.
  FaultActions OnMediaRecordSent() {
    ++records_;
    FaultActions a;
    if (!faultsApply_) return a;
    a.close = records_ == options_.closeAfterRecords;
    a.garbage = records_ == options_.garbageAfterRecords;
    a.oversize = records_ == options_.oversizeAfterRecords;
    a.stall = records_ == options_.stallAfterRecords;
    a.error = records_ == options_.errorAfterRecords;
    return a;
  }

  // Called before each key frame of playback is sent: whether this one is to be spoilt.
  bool SpoilPlaybackKeyFrame() {
    ++playbackKeyFrames_;
    return playbackKeyFrames_ == options_.badPlaybackKeyFrame;
  }

 private:
  FaultOptions options_;
  uint64_t connectionNumber_ = 1;
  bool faultsApply_ = true;
  uint64_t records_ = 0;
  uint64_t playbackKeyFrames_ = 0;
};

// The boxSize a spoilt key frame goes out with: below the 24 bytes of its own header.
inline constexpr uint32_t kSpoiltBoxSize = 8;

// 64 bytes that can never be read as a header with both marks 1.
inline constexpr uint8_t kGarbageByte = 0xE5;
inline constexpr int kGarbageLength = 64;
// A body larger than any buffer of the client (and than its whole byte queue).
inline constexpr uint32_t kOversizeBodyLength = 0x80000000u;

}  // namespace orvix::recorder
