/*
 * Carries out the connection's view operations on the real form by moving widget work to the
 * window thread: it runs at once when already there, otherwise it is posted to the shared
 * window-work queue in call order. A worker that shows a message box blocks on a condition
 * variable until a closed-box counter moves past the value it read before posting, or until a
 * cancel sets the turning-away flag. A queued step clears that flag, so it stays set until work
 * queued ahead of it has run. Channel titles skip the queue.
 */
#include "ui/widget_view_operations.h"

#include <QLabel>
#include <QLineEdit>
#include <QThread>

#include "link/control_ids.h"
#include "wire/recorder_clock.h"
#include "render/display_manager.h"
#include "ui/orvix_view.h"

namespace orvix {

WidgetViewOperations::WidgetViewOperations(OrvixView& view, DisplayManager& display)
    : view_(view), display_(display) {}

// The check is against the thread that owns the view. A call from the window thread runs
// synchronously, so its effect is already visible when the call returns, while a worker's call
// returns at once.
void WidgetViewOperations::OnWindowThread(std::function<void()> work) {
  if (QThread::currentThread() == view_.thread()) {
    work();
  } else {
    windowWork_.Post(std::move(work));
  }
}

void WidgetViewOperations::SetStatusText(const std::string& text) {
  SetControlText(control::kStatusText, text);
}

void WidgetViewOperations::SetControlText(int controlId, const std::string& text) {
  // The text is converted before queuing, so the lambda holds its own QString; a control that is
  // not a label is left unchanged.
  OnWindowThread([this, controlId, text = QString::fromStdString(text)] {
    if (auto* label = qobject_cast<QLabel*>(view_.Control(controlId))) label->setText(text);
  });
}

void WidgetViewOperations::EnableControl(int controlId, bool enabled) {
  OnWindowThread([this, controlId, enabled] {
    if (QWidget* w = view_.Control(controlId)) w->setEnabled(enabled);
  });
}

void WidgetViewOperations::ShowMessageBox(const std::string& text) {
  const QString message = QString::fromStdString(text);
  const bool onWindowThread = QThread::currentThread() == view_.thread();
  // closedBefore is read under the lock before the box exists, so a close that lands between
  // posting and waiting still ends the wait.
  uint64_t closedBefore = 0;
  {
    std::lock_guard guard(boxLock_);
    // While a cancel's reset is under way, a worker's box is dropped without opening or waiting,
    // so the reset can join that worker; a window-thread call is never turned away.
    if (turningAway_ && !onWindowThread) return;
    closedBefore = boxesClosed_;
  }
  auto open = [this, message] {
    auto* box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("Orvix"), message, QMessageBox::Ok, &view_);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Each close increments the counter under the lock and then wakes every waiter.
    QObject::connect(box, &QMessageBox::finished, [this] {
      {
        std::lock_guard guard(boxLock_);
        ++boxesClosed_;
      }
      boxClosed_.notify_all();
    });
    // A QPointer reads as null once WA_DeleteOnClose has deleted the box, so cancelling and
    // listing skip it.
    openBoxes_.emplace_back(box);
    box->open();
  };
  if (onWindowThread) {
    open();
    return;
  }
  windowWork_.Post(open);
  // The worker waits for the operator; a cancel (the connection reset) also ends the wait.
  std::unique_lock lock(boxLock_);
  boxClosed_.wait(lock, [&] { return boxesClosed_ != closedBefore || turningAway_; });
}

void WidgetViewOperations::CancelMessageBoxes() {
  {
    std::lock_guard guard(boxLock_);
    turningAway_ = true;
    // Incrementing here also ends waits taken before the cancel, including waits for a box that
    // never opened.
    ++boxesClosed_;
  }
  boxClosed_.notify_all();
  // done() finishes each box still alive, which emits finished and so increments the counter
  // again.
  for (const QPointer<QMessageBox>& box : openBoxes_) {
    if (box) box->done(QMessageBox::Cancel);
  }
  openBoxes_.clear();
  // Runs after the reset that cancelled has finished on the window thread.
  windowWork_.Post([this] {
    std::lock_guard guard(boxLock_);
    turningAway_ = false;
  });
}

std::vector<QString> WidgetViewOperations::OpenMessageBoxes() const {
  std::vector<QString> texts;
  for (const QPointer<QMessageBox>& box : openBoxes_) {
    // Deleted and hidden boxes are skipped.
    if (box && box->isVisible()) texts.push_back(box->text());
  }
  return texts;
}

void WidgetViewOperations::EnableChannelButtons(uint32_t channelCount) {
  OnWindowThread([this, channelCount] { view_.EnableChannelButtons(channelCount); });
}

void WidgetViewOperations::ApplyLiveModeControls() {
  OnWindowThread([this] { view_.ApplyLiveModeControls(); });
}

void WidgetViewOperations::FillDateEdits(uint32_t packedDate, uint32_t packedTime) {
  OnWindowThread([this, packedDate, packedTime] { view_.FillDateEdits(packedDate, packedTime); });
}

void WidgetViewOperations::ShowRecordedTimeLabels() {
  OnWindowThread([this] { view_.ShowRecordedTimeLabels(); });
}

void WidgetViewOperations::DisableDateEntry() {
  OnWindowThread([this] { view_.DisableDateEntry(); });
}

void WidgetViewOperations::SetSliderActive(bool active) {
  OnWindowThread([this, active] { view_.SetSliderActive(active); });
}

void WidgetViewOperations::SetChannelTitles(const std::array<CameraTitle, kTitleCount>& titles) {
  // The display guards its own titles, so the receive thread sets them directly.
  for (int i = 0; i < static_cast<int>(titles.size()); ++i) display_.SetTitle(i, titles[static_cast<size_t>(i)].data());
}

void WidgetViewOperations::ResetDisplay() {
  OnWindowThread([this] { display_.Reset(true); });
}

void WidgetViewOperations::DrawProgress(const std::u16string& dots) {
  OnWindowThread([this, text = QString::fromStdU16String(dots)] { view_.DrawProgress(text); });
}

void WidgetViewOperations::EraseProgress() {
  OnWindowThread([this] { view_.EraseProgress(); });
}

QString WidgetViewOperations::EditText(int id) {
  // The connection reads the edits only from its window-thread steps; a worker never waits
  // for the window thread here, since the window thread may be joining it.
  if (QThread::currentThread() != view_.thread()) return {};
  // A control that is absent or is not a line edit reads as empty.
  auto* edit = qobject_cast<QLineEdit*>(view_.Control(id));
  return edit ? edit->text() : QString();
}

ConnectFields WidgetViewOperations::ReadConnectFields() {
  // Off the window thread, all three fields come back empty, because EditText refuses to read
  // there; the login reads below behave the same.
  return {EditText(control::kAddressEdit).toStdString(), EditText(control::kPortEdit).toStdString(),
          EditText(control::kIdEdit).toStdString()};
}

std::string WidgetViewOperations::ReadLoginId() { return EditText(control::kIdEdit).toStdString(); }

std::string WidgetViewOperations::ReadLoginPassword() { return EditText(control::kPasswordEdit).toStdString(); }

}  // namespace orvix
