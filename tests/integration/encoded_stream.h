#pragma once
// The simulator's four-camera picture encoded frame by frame into media records, with the
// parameter sets as the first stream-info record of a connection hands them over: a stream
// for feeding the decode thread by hand.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "wire/media_record.h"
#include "wire/parameter_sets.h"
#include "wire/stream_info_record.h"
#include "tools/recorder/encoder.h"
#include "tools/recorder/picture_painter.h"

namespace orvix::test {

struct EncodedStream {
  recorder::H264Encoder encoder;
  uint32_t stamp = 0;
  uint32_t frame = 0;
  uint32_t ticks;

  EncodedStream(int width, int height, uint32_t frameTicks) : ticks(frameTicks) {
    recorder::EncoderSettings s;
    s.width = width;
    s.height = height;
    EXPECT_TRUE(encoder.Open(s)) << encoder.error();
  }
  std::vector<uint8_t> Next(bool key) {
    recorder::PaintGroupPicture(encoder.Picture(), recorder::PictureLayout::kFields, 0, frame++, 0, false);
    recorder::EncodedPicture picture;
    EXPECT_TRUE(encoder.Encode(key, picture));
    std::vector<uint8_t> record;
    WriteMediaRecord({kStreamTypeVideo, 0, key ? SAMPLE_SYNC_POINT : 0u, stamp, true}, picture.payload.data(),
                     picture.payload.size(), record);
    stamp += ticks;
    return record;
  }
  void LoadInto(ParameterSets& sets) {
    StreamInfoFields f;
    f.configRecord = encoder.ConfigRecord();
    const auto body = BuildStreamInfoRecord(f);
    StreamInfoCopy copy;
    StoreStreamInfo(body.data(), body.size(), copy);
    sets.BeginConnection();
    sets.Load(copy);
  }
};

}  // namespace orvix::test
