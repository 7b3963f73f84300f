/*
 * Implements ViewOperations by keeping the effect of each call in fields guarded by one mutex, so
 * the receive thread can call in while a tool or test reads snapshots from another thread. Setters
 * go through Record, which takes the lock and applies the change. Readers go through Get or their
 * own locked lookups, which return copies. The connect fields, login ID and password are plain
 * public fields that the Read* calls hand back unchanged. Several operations, such as
 * CancelMessageBoxes and ApplyLiveModeControls, do nothing here.
 */
#pragma once
// The view operations without a window: for the command-line tools and the tests. Every
// call is recorded (thread-safe); status texts can also be printed as they change. Message
// boxes do not wait for anyone: their text is recorded and the caller goes on.

#include <array>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "link/view_operations.h"

namespace orvix {

class HeadlessView : public ViewOperations {
 public:
  ConnectFields connectFields;
  std::string loginId;
  std::string loginPassword;
  bool printStatus = false;
  // Also handed the camera titles, on the receive thread (orvix-snap gives them to its display).
  std::function<void(const std::array<CameraTitle, kTitleCount>&)> onTitles;

  void SetStatusText(const std::string& text) override {
    {
      // The lock covers only the push, and is released before printing, so slow standard output
      // does not hold up other threads' calls or snapshot readers.
      std::lock_guard guard(lock_);
      statusHistory_.push_back(text);
    }
    if (printStatus) std::printf("status: %s\n", text.c_str()), std::fflush(stdout);
  }
  // Each id keeps only its latest text. A later call for the same id replaces the earlier one.
  void SetControlText(int id, const std::string& text) override { Record([&] { controlTexts_[id] = text; }); }
  void EnableControl(int id, bool enabled) override { Record([&] { enabled_[id] = enabled; }); }
  void ShowMessageBox(const std::string& text) override { Record([&] { messageBoxes_.push_back(text); }); }
  void CancelMessageBoxes() override {}
  void EnableChannelButtons(uint32_t count) override { Record([&] { channelButtons_ = count; }); }
  void ApplyLiveModeControls() override {}
  void FillDateEdits(uint32_t date, uint32_t time) override { Record([&] { dateEdits_ = {date, time}; }); }
  void ShowRecordedTimeLabels() override {}
  void DisableDateEntry() override {}
  void SetSliderActive(bool active) override { Record([&] { sliderActive_ = active; }); }
  void SetChannelTitles(const std::array<CameraTitle, kTitleCount>& titles) override {
    Record([&] { titles_ = titles; });
    // onTitles runs after the lock is released, so it can call this view's snapshot methods
    // without deadlocking on the non-recursive std::mutex.
    if (onTitles) onTitles(titles);
  }
  // A count of resets, not a flag, so a caller can check how many times the display was reset.
  void ResetDisplay() override { Record([&] { ++displayResets_; }); }
  void DrawProgress(const std::u16string& dots) override { Record([&] { progress_ = dots; }); }
  void EraseProgress() override { Record([&] { progress_.clear(); }); }
  ConnectFields ReadConnectFields() override { return connectFields; }
  std::string ReadLoginId() override { return loginId; }
  std::string ReadLoginPassword() override { return loginPassword; }

  // Forgets every recorded call (the settings stay).
  void ClearRecords() {
    // Only the status history, message boxes, control texts and enabled flags are cleared. Channel
    // buttons, date edits, slider, titles, reset count and progress keep their values.
    std::lock_guard guard(lock_);
    statusHistory_.clear();
    messageBoxes_.clear();
    controlTexts_.clear();
    enabled_.clear();
  }

  // Snapshots for the caller.
  std::vector<std::string> StatusHistory() const { return Get(statusHistory_); }
  std::string Status() const {
    std::lock_guard guard(lock_);
    // Returns an empty string both before any status and after a status set to empty.
    return statusHistory_.empty() ? std::string() : statusHistory_.back();
  }
  std::vector<std::string> MessageBoxes() const { return Get(messageBoxes_); }
  std::string ControlText(int id) const {
    std::lock_guard guard(lock_);
    auto it = controlTexts_.find(id);
    return it == controlTexts_.end() ? std::string() : it->second;
  }
  // An id never passed to EnableControl answers byDefault, so a control counts as enabled until
  // told otherwise unless the caller asks for false.
  bool IsEnabled(int id, bool byDefault = true) const {
    std::lock_guard guard(lock_);
    auto it = enabled_.find(id);
    return it == enabled_.end() ? byDefault : it->second;
  }
  uint32_t ChannelButtons() const { return Get(channelButtons_); }
  std::pair<uint32_t, uint32_t> DateEdits() const { return Get(dateEdits_); }
  bool SliderActive() const { return Get(sliderActive_); }
  std::array<CameraTitle, kTitleCount> Titles() const { return Get(titles_); }
  int DisplayResets() const { return Get(displayResets_); }
  std::u16string Progress() const { return Get(progress_); }

 private:
  template <typename F>
  void Record(F&& f) {
    std::lock_guard guard(lock_);
    f();
  }
  template <typename T>
  T Get(const T& field) const {
    std::lock_guard guard(lock_);
    return field;
  }

  // Declared mutable so the const snapshot methods can lock it.
  mutable std::mutex lock_;
  std::vector<std::string> statusHistory_;
  std::vector<std::string> messageBoxes_;
  std::map<int, std::string> controlTexts_;
  std::map<int, bool> enabled_;
  uint32_t channelButtons_ = 0;
  std::pair<uint32_t, uint32_t> dateEdits_{0, 0};
  bool sliderActive_ = false;
  std::array<CameraTitle, kTitleCount> titles_{};
  int displayResets_ = 0;
  std::u16string progress_;
};

}  // namespace orvix
