// OrvixView: the live-mode commands, the control states of the two modes, the audio box,
// the debug key and Exit.

#include <QApplication>
#include <QMessageBox>

#include "wire/requests.h"
#include "ui/form_controls.h"
#include "ui/operator_message.h"
#include "ui/orvix_view.h"
#include "ui/settings_file.h"

namespace orvix {

void OrvixView::OnCommand(int id) {
  if (exiting_ || shutDown_) return;
  // The operator takes the link over: a retry waiting or under way stops at once.
  if (id == control::kConnect || id == control::kDisconnect || id == control::kExit) {
    session_.reconnector().Cancel(id == control::kConnect ? "Connect" : id == control::kExit ? "Exit" : "Disconnect");
  }
  if (IsBusy()) {
    Defer([this, id] { OnCommand(id); });
    return;
  }
  if (id >= control::kFirstChannel && id <= control::kLastChannel) return SelectChannel(id);
  switch (id) {
    case control::kExit: return Exit();
    case control::kSplit1: return SplitOne();
    case control::kSplit4: return SplitFour();
    case control::kConnect:
      WatchVideo(false);  // not before the new connection's login chain is through
      return connection_.Connect();
    case control::kDisconnect:
      WatchVideo(false);
      return connection_.Disconnect();
    case control::kFreeze: return Freeze();
    case control::kUnfreeze: return Unfreeze();
    case control::kSearch: return Search();
    case control::kLive: return ReturnToLive();
    case control::kPlay: return Play();
    case control::kPause: return Pause();
    case control::kTimeUp: return StepTime(true);
    case control::kTimeDown: return StepTime(false);
    case control::kSearchTime: return SearchTime();
    case control::kAudioCheck: return ToggleAudio();
    default: return;
  }
}

void OrvixView::Enable(int id, bool enabled) {
  if (QWidget* w = Control(id)) w->setEnabled(enabled);
}

void OrvixView::EnableChannelButtons(uint32_t count) {
  const uint32_t enabledUpTo = (count == 4 || count == 8 || count == 16) ? count : 0;
  for (uint32_t n = 1; n <= 16; ++n) Enable(static_cast<int>(n), n <= enabledUpTo);
}

void OrvixView::LockChannelGroup(uint32_t group) {
  for (uint32_t n = 1; n <= 16; ++n) {
    if (group > 3 || (n - 1) / 4 != group) Enable(static_cast<int>(n), false);
  }
}

void OrvixView::SetSliderActive(bool active) {
  if (slider_ == nullptr) return;
  if (!active && slider_->IsDragging()) slider_->CancelDrag();
  slider_->SetActive(active);
  slider_->update();
}

void OrvixView::ApplyLiveModeControls() {
  ShowModeLabel(QStringLiteral("LIVE MODE"));
  ShowLeftStateLabel(QStringLiteral("FREEZE"), false);
  ShowRightStateLabel(QStringLiteral("UNFREEZE"), true);
  EnableChannelButtons(state_.channelCount.load());
  Enable(control::kFreeze, true);
  Enable(control::kUnfreeze, true);
  for (int id : {control::kPlay, control::kPause, control::kLive}) Enable(id, false);
  Enable(control::kSearch, true);
  for (int id : {control::kSearchTime, control::kTimeUp, control::kTimeDown}) Enable(id, false);
  SetSliderActive(false);
  for (int id = control::kYearEdit; id <= control::kSecondEdit; ++id) Enable(id, false);
  searchModeShown_ = false;
}

void OrvixView::ApplySearchModeControls() {
  ShowModeLabel(QStringLiteral("SEARCH MODE"));
  ShowLeftStateLabel(QStringLiteral("PAUSE"), false);
  ShowRightStateLabel(QStringLiteral("PLAY"), false);
  for (int n = 1; n <= 16; ++n) Enable(n, false);
  for (int id : {control::kTimeUp, control::kTimeDown, control::kSearchTime, control::kLive}) Enable(id, true);
  SetSliderActive(true);
  for (int id : {control::kSearch, control::kFreeze, control::kUnfreeze}) Enable(id, false);
  for (int id = control::kYearEdit; id <= control::kSecondEdit; ++id) Enable(id, true);
  searchModeShown_ = true;
}

void OrvixView::SelectChannel(int id) {
  const uint32_t group = static_cast<uint32_t>(id - 1) / 4;
  if (group != state_.channelGroup.load()) {
    state_.channelGroup = group;
    if (state_.streamMode.load() == kStreamLive) Send(BuildLiveStartRequest(static_cast<int>(group)));
    else Send(BuildPlayChannelRequest(static_cast<int>(group)));
  }
  if (display_.Layout() == 1) {
    const uint8_t pane = static_cast<uint8_t>((id - 1) % 4);
    onePane_ = pane;
    display_.SetLayout(1, &pane);
  }
}

void OrvixView::SplitOne() {
  if (display_.Layout() == 1) return;
  const uint8_t first = 0;
  onePane_ = first;
  display_.SetLayout(1, &first);
}

void OrvixView::SplitFour() {
  if (display_.Layout() == 2) return;
  const uint8_t fourPanes[4] = {0, 1, 2, 3};
  display_.SetLayout(2, fourPanes);
  EnableChannelButtons(state_.channelCount.load());
}

void OrvixView::Freeze() {
  WatchVideo(false);
  ShowLeftStateLabel(QStringLiteral("FREEZE"), true);
  ShowRightStateLabel(QStringLiteral("UNFREEZE"), false);
  LockChannelGroup(state_.channelGroup.load());
  Send(BuildEmptyRequest(state_.streamMode.load() == kStreamLive ? REQ_LIVE_STOP : REQ_PLAY_STOP));
}

void OrvixView::Unfreeze() {
  ShowRightStateLabel(QStringLiteral("UNFREEZE"), true);
  ShowLeftStateLabel(QStringLiteral("FREEZE"), false);
  EnableChannelButtons(state_.channelCount.load());
  if (state_.streamMode.load() == kStreamLive) {
    Send(BuildLiveStartRequest(static_cast<int>(state_.channelGroup.load())));
    WatchVideo(true);
  }
}

void OrvixView::ReturnToLive() {
  // A search may be waiting for its answer before anything was played (the mode is still
  // live then): its dots stop too, or their ticks would keep disabling the channel buttons
  // and writing "PLEASE WAIT..." over live video.
  connection_.StopProgress();
  if (state_.streamMode.load() == kStreamSearch) {
    Send(BuildEmptyRequest(REQ_PLAY_STOP));
    session_.audio().Reset();
  }
  ApplyLiveModeControls();
  state_.streamMode = kStreamLive;
  state_.playbackRunning = false;
  // The recorder streams group 0 from here on; the buttons and a later Freeze or Pause must
  // name that group, not the one shown before the search.
  state_.channelGroup = 0;
  Send(BuildLiveStartRequest(0));
  WatchVideo(true);
}

void OrvixView::Exit() {
  exiting_ = true;
  exitPauseOver_ = false;
  exitSettingsWritten_ = false;
  connection_.Disconnect();
  auto text = [this](int id) {
    auto* edit = qobject_cast<QLineEdit*>(Control(id));
    return edit ? edit->text() : QString();
  };
  // The file is flushed to the disk on a thread of its own, while the reset runs.
  settingsWriter_.Start(settingsPath_,
                        {text(control::kAddressEdit), text(control::kPortEdit), text(control::kIdEdit)},
                        [this](bool written) {
                          exitSettingsWritten_ = written;
                          CloseWhenExitDone();
                        });
  connection_.WhenIdle([this] {
    AfterPause(options_.exitPause, [this] {
      exitPauseOver_ = true;
      CloseWhenExitDone();
    });
  });
}

void OrvixView::CloseWhenExitDone() {
  if (!exitPauseOver_ || settingsWriter_.IsWriting()) return;
  if (!exitSettingsWritten_) return AskAboutUnsavedSettings();
  QMetaObject::invokeMethod(window(), &QWidget::close, Qt::QueuedConnection);
}

void OrvixView::AskAboutUnsavedSettings() {
  if (unsavedSettingsBox_ && unsavedSettingsBox_->isVisible()) return;
  // The operator decides: close without them, or stay (the link is down already) and press
  // Exit again once the file can be written.
  const QString why = SettingsWriteProblem(settingsPath_);
  QMessageBox* box = TellOperator(this,
                                  {QStringLiteral("Failed Save settings"), settingsPath_,
                                   QStringLiteral("The address, port and ID were not kept.")},
                                  why.isEmpty() ? QStringLiteral("the file could not be written") : why,
                                  QMessageBox::Close | QMessageBox::Cancel);
  box->setDefaultButton(QMessageBox::Close);
  box->setEscapeButton(QMessageBox::Cancel);
  unsavedSettingsBox_ = box;
  connect(box, &QMessageBox::finished, this, [this, box] {
    if (box->clickedButton() == box->button(QMessageBox::Close)) {
      settingsLost_ = true;
      QMetaObject::invokeMethod(window(), &QWidget::close, Qt::QueuedConnection);
      return;
    }
    exiting_ = false;
    exitPauseOver_ = false;
  });
}

void OrvixView::ToggleAudio() {
  state_.audioEnabled = !state_.audioEnabled.load();
  if (auto* box = qobject_cast<QCheckBox*>(Control(control::kAudioCheck))) {
    box->setChecked(state_.audioEnabled.load());
  }
  // Sound already handed to the device stops with the box, not half a second later.
  if (!state_.audioEnabled.load()) session_.audio().Reset();
}

void OrvixView::OnDebugKey() {
  if (!state_.debugMode.load()) {
    const auto answer = QMessageBox::question(this, QStringLiteral("Orvix"), QStringLiteral("Debug On?"),
                                              QMessageBox::Yes | QMessageBox::No);
    if (answer == QMessageBox::Yes) {
      state_.debugMode = true;
      Send(BuildDebugModeRequest(true));
    }
    return;
  }
  state_.debugMode = false;
  Send(BuildDebugModeRequest(false));
}

}  // namespace orvix
