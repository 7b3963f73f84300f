#pragma once
// ExportTap: the viewer's presenter. Every picture goes to the display; while an export or a
// live recording runs, it also goes to that exporter first. The window thread attaches and
// detaches the exporter while the decode thread presents: the exporter is held by a shared
// pointer copied under a small lock, so detaching never waits for a picture being encoded, and
// an exporter detached while the decode thread still writes a picture stays alive until that
// picture is done.

#include <memory>
#include <mutex>

#include "media/frame_presenter.h"

namespace orvix {

class ExportTap : public FramePresenter {
 public:
  explicit ExportTap(FramePresenter& display) : display_(display) {}

  // The exporter that gets the pictures from the next one on; none: the display alone. Any thread.
  void Attach(std::shared_ptr<FramePresenter> exporter) {
    std::lock_guard guard(lock_);
    exporter_ = std::move(exporter);
  }

  void Present(const ComposedFrame& frame, const DateTimeRecord& shownTime) override {
    if (const std::shared_ptr<FramePresenter> e = Current()) e->Present(frame, shownTime);
    display_.Present(frame, shownTime);
  }
  void PresentStamped(const ComposedFrame& frame, const DateTimeRecord& shownTime, uint32_t timeStamp) override {
    if (const std::shared_ptr<FramePresenter> e = Current()) e->PresentStamped(frame, shownTime, timeStamp);
    display_.PresentStamped(frame, shownTime, timeStamp);
  }
  // The display's block: the exporter reads the frame there before the display takes it over.
  uint8_t* FrameBlock(size_t bytes) override { return display_.FrameBlock(bytes); }
  void SetTitles(const CameraTitles& titles) override {
    if (const std::shared_ptr<FramePresenter> e = Current()) e->SetTitles(titles);
    display_.SetTitles(titles);
  }

 private:
  std::shared_ptr<FramePresenter> Current() {
    std::lock_guard guard(lock_);
    return exporter_;
  }

  FramePresenter& display_;
  std::mutex lock_;
  std::shared_ptr<FramePresenter> exporter_;
};

}  // namespace orvix
