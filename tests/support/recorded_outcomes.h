#pragma once
// Everything a recorder control tells, kept in order, with the views a test asks about: the
// status line and the boxes as the form would show them, whether Connect could be given, the
// channel count, the titles. Outcomes are told on the window thread, where the tests run their
// event loop, so nothing here is locked.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "session/recorder_control.h"
#include "ui/status_texts.h"
#include "wire/error_codes.h"

namespace orvix::test {

class RecordedOutcomes {
 public:
  explicit RecordedOutcomes(RecorderControl& control) : control_(control) {
    id_ = control_.AddListener([this](const ControlOutcome& o) { outcomes_.push_back(o); });
  }
  ~RecordedOutcomes() { control_.RemoveListener(id_); }
  RecordedOutcomes(const RecordedOutcomes&) = delete;
  RecordedOutcomes& operator=(const RecordedOutcomes&) = delete;

  const std::vector<ControlOutcome>& All() const { return outcomes_; }
  // Every outcome as one line (DescribeOutcome), `except` kinds left out.
  template <typename... Except>
  std::vector<std::string> Described() const {
    std::vector<std::string> lines;
    for (const ControlOutcome& o : outcomes_) {
      if ((std::holds_alternative<Except>(o) || ...)) continue;
      lines.push_back(DescribeOutcome(o));
    }
    return lines;
  }
  void ClearRecords() { outcomes_.clear(); }

  // The status line's texts in order, and the last one ("" before any).
  std::vector<std::string> StatusHistory() const {
    std::vector<std::string> texts;
    for (const ControlOutcome& o : outcomes_) {
      if (const auto* s = std::get_if<outcome::Status>(&o)) texts.push_back(status::Text(*s));
    }
    return texts;
  }
  std::string Status() const {
    const std::vector<std::string> texts = StatusHistory();
    return texts.empty() ? std::string() : texts.back();
  }
  // The texts the form opens boxes with: a Connect hint, a refused login's error, a recorder's
  // error on a logged-in link.
  std::vector<std::string> MessageBoxes() const {
    std::vector<std::string> texts;
    for (const ControlOutcome& o : outcomes_) {
      if (const auto* r = std::get_if<outcome::ConnectRefused>(&o)) texts.push_back(status::Hint(r->problem));
      if (const auto* r = std::get_if<outcome::LoginRefused>(&o); r && r->errorCode) {
        texts.push_back(ErrorCodeText(*r->errorCode));
      }
      if (const auto* e = std::get_if<outcome::RecorderError>(&o)) texts.push_back(ErrorCodeText(e->code));
    }
    return texts;
  }
  // Connect can be given: no link has come up since the last one went down.
  bool ConnectEnabled() const {
    bool enabled = true;
    for (const ControlOutcome& o : outcomes_) {
      if (std::holds_alternative<outcome::LinkUp>(o)) enabled = false;
      if (std::holds_alternative<outcome::LinkDown>(o)) enabled = true;
    }
    return enabled;
  }
  template <typename Kind>
  int Count() const {
    int n = 0;
    for (const ControlOutcome& o : outcomes_) n += std::holds_alternative<Kind>(o);
    return n;
  }
  template <typename Kind>
  std::optional<Kind> Last() const {
    for (auto it = outcomes_.rbegin(); it != outcomes_.rend(); ++it) {
      if (const auto* k = std::get_if<Kind>(&*it)) return *k;
    }
    return std::nullopt;
  }
  // The channel count of the last device info (0 before any).
  uint32_t ChannelButtons() const { return Last<outcome::Device>() ? Last<outcome::Device>()->channelCount : 0; }
  CameraTitles Titles() const { return Last<outcome::Titles>() ? Last<outcome::Titles>()->titles : CameraTitles{}; }
  int DisplayResets() const { return Count<outcome::DisplayCleared>(); }

 private:
  RecorderControl& control_;
  int id_ = 0;
  std::vector<ControlOutcome> outcomes_;
};

}  // namespace orvix::test
