// OrvixView: the live-mode commands, the control states of the two modes, the audio box,
// the debug key and Exit.

#include <QApplication>
#include <QMessageBox>

#include "ui/form_controls.h"
#include "ui/operator_message.h"
#include "ui/orvix_view.h"
#include "ui/settings_file.h"

namespace orvix {
namespace {

// Port text as the form reads it: an unsigned number, 0 when the text is not one.
long long ParsePort(const QString& text) {
  // At most ten characters are accepted, so the value fits in long long; any sign, space or other
  // non-digit gives 0, e.g. "8000" is 8000 but "-1" and " 80" are 0.
  if (text.isEmpty() || text.size() > 10) return 0;
  long long v = 0;
  for (QChar c : text) {
    if (c < u'0' || c > u'9') return 0;
    v = v * 10 + (c.unicode() - u'0');
  }
  return v;
}

}  // namespace

void OrvixView::OnCommand(int id) {
  // After Exit has begun, or after Shutdown, every command is dropped, including ones queued by
  // WhenIdle below, since those come back through here.
  if (exiting_ || shutDown_) return;
  // The operator takes the link over: a retry waiting or under way stops at once.
  if (id == control::kConnect || id == control::kDisconnect || id == control::kExit) {
    // Cancel runs before the busy check, so a pending retry stops at once even when the command
    // itself has to wait.
    control_.reconnector().Cancel(id == control::kConnect ? "Connect" : id == control::kExit ? "Exit" : "Disconnect");
  }
  if (IsBusy()) {
    // The command is replayed through OnCommand, so the exit, shut-down and busy checks are all
    // made again when it finally runs.
    control_.WhenIdle([this, id] { OnCommand(id); });
    return;
  }
  // Any channel button id goes to SelectChannel, which takes its group and pane from the id.
  if (id >= control::kFirstChannel && id <= control::kLastChannel) return SelectChannel(id);
  switch (id) {
    case control::kExit: return Exit();
    case control::kSplit1: return SplitOne();
    case control::kSplit4: return SplitFour();
    case control::kConnect: return ConnectWithFields();
    case control::kDisconnect: return DisconnectLink();
    case control::kFreeze: return Freeze();
    case control::kUnfreeze: return Unfreeze();
    case control::kSearch: return control_.EnterSearch();
    case control::kLive: return control_.ReturnToLive();
    case control::kPlay: return control_.Play();
    case control::kPause: return control_.Pause();
    case control::kTimeUp: return dateEdits_.Step(true);
    case control::kTimeDown: return dateEdits_.Step(false);
    case control::kSearchTime: return SearchTime();
    case control::kAudioCheck: return ToggleAudio();
    default: return;
  }
}

void OrvixView::Enable(int id, bool enabled) {
  if (QWidget* w = Control(id)) w->setEnabled(enabled);
}

void OrvixView::EnableChannelButtons(uint32_t count) {
  // Only the counts 4, 8 and 16 enable buttons 1..count; any other count, 0 included, disables all
  // sixteen, e.g. 8 enables 1..8 and disables 9..16.
  const uint32_t enabledUpTo = (count == 4 || count == 8 || count == 16) ? count : 0;
  for (uint32_t n = 1; n <= 16; ++n) Enable(static_cast<int>(n), n <= enabledUpTo);
}

void OrvixView::LockChannelGroup(uint32_t group) {
  for (uint32_t n = 1; n <= 16; ++n) {
    // Only disables: the shown group's own four buttons keep whatever state they had, e.g. group 1
    // leaves 5..8 alone, while a group above 3 disables all sixteen.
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
  // Channel buttons follow the current count, so a count other than 4, 8 or 16 leaves all of them
  // disabled in live mode.
  EnableChannelButtons(control_.channelCount());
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

void OrvixView::ConnectWithFields() {
  auto text = [this](int id) {
    auto* edit = qobject_cast<QLineEdit*>(Control(id));
    return edit ? edit->text() : QString();
  };
  // A missing edit reads as empty text, so an absent or non-numeric port edit gives port 0.
  control_.Connect({text(control::kAddressEdit).toStdString(), ParsePort(text(control::kPortEdit)),
                    text(control::kIdEdit).toStdString(), text(control::kPasswordEdit).toStdString()});
}

void OrvixView::DisconnectLink() {
  SetSliderActive(false);
  control_.Disconnect();
  DisableDateEntry();
}

void OrvixView::SelectChannel(int id) {
  // Four channels per group: id 6 is group (6-1)/4 = 1, and in the one-pane layout it shows pane
  // (6-1)%4 = 1 of that group.
  control_.ShowGroup(static_cast<uint32_t>(id - 1) / 4);
  if (display_.Layout() == 1) {
    const uint8_t pane = static_cast<uint8_t>((id - 1) % 4);
    onePane_ = pane;
    display_.SetLayout(1, &pane);
  }
}

void OrvixView::SplitOne() {
  // Already one pane: the pane shown stays as it is rather than going back to the first.
  if (display_.Layout() == 1) return;
  const uint8_t first = 0;
  onePane_ = first;
  display_.SetLayout(1, &first);
}

void OrvixView::SplitFour() {
  if (display_.Layout() == 2) return;
  const uint8_t fourPanes[4] = {0, 1, 2, 3};
  display_.SetLayout(2, fourPanes);
  // Buttons are enabled again by count, whatever Freeze had disabled.
  EnableChannelButtons(control_.channelCount());
}

void OrvixView::Freeze() {
  ShowLeftStateLabel(QStringLiteral("FREEZE"), true);
  ShowRightStateLabel(QStringLiteral("UNFREEZE"), false);
  // The labels change before the control is told, and only buttons outside the shown group are
  // disabled.
  LockChannelGroup(control_.channelGroup());
  control_.Freeze();
}

void OrvixView::Unfreeze() {
  ShowRightStateLabel(QStringLiteral("UNFREEZE"), true);
  ShowLeftStateLabel(QStringLiteral("FREEZE"), false);
  EnableChannelButtons(control_.channelCount());
  control_.Unfreeze();
}

void OrvixView::Exit() {
  // exiting_ makes OnCommand drop every later command; only the operator's Cancel in the
  // unsaved-settings box clears it.
  exiting_ = true;
  exitPauseOver_ = false;
  exitSettingsWritten_ = false;
  auto text = [this](int id) {
    auto* edit = qobject_cast<QLineEdit*>(Control(id));
    return edit ? edit->text() : QString();
  };
  // The file is flushed to the disk on a thread of its own, while the reset runs.
  settingsWriter_.Start(settingsPath_,
                        {text(control::kAddressEdit), text(control::kPortEdit), text(control::kIdEdit)},
                        [this](bool written) {
                          // This callback and the pause's below both call CloseWhenExitDone, so
                          // the window closes once both have happened, in either order.
                          exitSettingsWritten_ = written;
                          CloseWhenExitDone();
                        });
  SetSliderActive(false);
  control_.Exit([this] {
    exitPauseOver_ = true;
    CloseWhenExitDone();
  });
  DisableDateEntry();
}

void OrvixView::CloseWhenExitDone() {
  // Waits for the later of the two: Exit's pause over and the writer no longer writing.
  if (!exitPauseOver_ || settingsWriter_.IsWriting()) return;
  if (!exitSettingsWritten_) return AskAboutUnsavedSettings();
  // Queued, so the close runs after the current callback has returned.
  QMetaObject::invokeMethod(window(), &QWidget::close, Qt::QueuedConnection);
}

void OrvixView::AskAboutUnsavedSettings() {
  // Only one such box at a time, whichever callback gets here second.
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
    // Close gives up the settings; Cancel, Escape or any other way of closing keeps the window so
    // Exit can be run again from the start.
    if (box->clickedButton() == box->button(QMessageBox::Close)) {
      settingsLost_ = true;
      QMetaObject::invokeMethod(window(), &QWidget::close, Qt::QueuedConnection);
      return;
    }
    // Both flags are cleared so a later Exit waits for a new pause and a new write.
    exiting_ = false;
    exitPauseOver_ = false;
  });
}

void OrvixView::ToggleAudio() {
  StreamState& state = session_.state();
  state.audioEnabled = !state.audioEnabled.load();
  // The check box is set from the flag, so box and flag agree whichever way the command arrived.
  if (auto* box = qobject_cast<QCheckBox*>(Control(control::kAudioCheck))) box->setChecked(state.audioEnabled.load());
  // Sound already handed to the device stops with the box, not half a second later.
  if (!state.audioEnabled.load()) session_.audio().Reset();
}

void OrvixView::OnDebugKey() {
  // Turning debug on asks first with a blocking question; turning it off needs no confirmation.
  if (!control_.debugMode()) {
    const auto answer = QMessageBox::question(this, QStringLiteral("Orvix"), QStringLiteral("Debug On?"),
                                              QMessageBox::Yes | QMessageBox::No);
    if (answer == QMessageBox::Yes) control_.SetDebugMode(true);
    return;
  }
  control_.SetDebugMode(false);
}

}  // namespace orvix
