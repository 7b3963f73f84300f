#pragma once
// Frames to the display manager: submitted, then drawn with the channels it accepted.

#include "media/frame_presenter.h"
#include "render/display_manager.h"

namespace orvix {

class DisplayPresenter : public FramePresenter {
 public:
  explicit DisplayPresenter(DisplayManager& display) : display_(display) {}
  void Present(const ComposedFrame& frame, const DateTimeRecord& shownTime) override {
    const uint32_t mask = display_.SubmitFrame(frame, shownTime);
    if (mask != 0) display_.Draw(mask);
  }
  uint8_t* FrameBlock(size_t bytes) override { return display_.FrameBlock(bytes); }
  // The display guards its own titles, so they are set from the receive thread directly.
  void SetTitles(const CameraTitles& titles) override {
    for (size_t i = 0; i < titles.size(); ++i) display_.SetTitle(static_cast<int>(i), titles[i].data());
  }

 private:
  DisplayManager& display_;
};

}  // namespace orvix
