#include "media/qt_audio_device.h"

#include <gtest/gtest.h>

#include <QAudioDevice>
#include <QCoreApplication>
#include <QMediaDevices>

#include <memory>
#include <vector>

#include "media/audio_output.h"

namespace orvix {

namespace {

struct CountingListener : AudioDeviceListener {
  void BufferDone(uint32_t, bool) override { ++reports; }
  int reports = 0;
};

// Machines without a sound output (build machines) must keep running silently.
TEST(QtAudioDevice, OpenFailsCleanlyWithoutASoundOutput) {
  std::unique_ptr<QCoreApplication> app;
  if (QCoreApplication::instance() == nullptr) {
    static int argc = 1;
    static char name[] = "orvix_media_tests";
    static char* argv[] = {name, nullptr};
    app = std::make_unique<QCoreApplication>(argc, argv);
  }
  if (!QMediaDevices::audioOutputs().isEmpty()) GTEST_SKIP() << "this machine has a sound output";

  QtAudioDevice device;
  CountingListener listener;
  EXPECT_FALSE(device.Open(listener));
  const uint8_t pcm[64] = {};
  EXPECT_FALSE(device.Write(0, pcm, sizeof pcm));
  device.Reset();
  device.Close();
  EXPECT_EQ(listener.reports, 0);

  // The output on top of it stays closed and drops what it is fed.
  AudioOutput output(device);
  EXPECT_FALSE(output.Open());
  output.SetStartLevel(AudioOutput::kHalfSecond);
  const std::vector<uint8_t> block(32000, 0);
  output.Feed(block.data(), 32000);
  EXPECT_FALSE(output.IsOpen());
  EXPECT_EQ(output.FreeHeaders(), AudioOutput::kBufferCount);
}

}  // namespace
}  // namespace orvix
