/*
 * Drives the real viewer window as an operator would and reads the cameras' markers back from its
 * pixels. StartViewer starts the recorder simulator, builds the frame with every pause zero except
 * the third (100 ms), and types address, port and id. Type, Click and ConnectWith act through Qt's
 * test events, and Click waits until the view is no longer busy, so the next check sees a settled
 * form. Marker grabs the whole window, PaneMarker crops it to the display area, and
 * DisplayPaneMarker samples one pane's brightness for recorder::ReadMarker. The Wait helpers poll
 * through PumpUntil for up to ten seconds.
 */
#include "tests/viewer/viewer_fixture.h"

#include <QAbstractButton>
#include <QLabel>

namespace orvix::test {
namespace {

// Where the display sits in a grab of the window; pane arithmetic below assumes this crop.
constexpr QRect kDisplayArea(14, 48, 640, 480);

}  // namespace

std::optional<recorder::MarkerPayload> PaneMarker(const QImage& window, int layout, int slot) {
  return DisplayPaneMarker(window.copy(kDisplayArea), layout, slot);
}

std::optional<recorder::MarkerPayload> DisplayPaneMarker(const QImage& picture, int layout, int slot, int cameraWidth,
                                                         int cameraHeight) {
  const QImage display = picture.convertToFormat(QImage::Format_RGB32);
  // Layout 1 is one pane over the whole display; any other layout is read as two by two. With a
  // 640 x 480 display, slot 3 gives left 320, top 240.
  const int panesAcross = layout == 1 ? 1 : 2;
  const int paneWidth = display.width() / panesAcross;
  const int paneHeight = display.height() / panesAcross;
  const int left = (slot % panesAcross) * paneWidth;
  const int top = (slot / panesAcross) * paneHeight;
  // The display hides a few outer columns of each camera and stretches the rest over the
  // pane; the marker's blocks are large enough that a few columns either way read the same.
  for (int hidden : {4, 0, 2, 6}) {
    auto brightness = [&](int x, int y) {
      // Camera column x, less the hidden offset, is stretched from cameraWidth - 4 columns over
      // the pane: at the defaults (352 wide, pane 320, hidden 4), x = 4 lands on left and x = 352
      // on left + 320.
      const int px = left + (x - hidden) * paneWidth / (cameraWidth - 4);
      const int py = top + y * paneHeight / cameraHeight;
      // Sample points off the display read as black instead of reading outside the image.
      if (px < 0 || py < 0 || px >= display.width() || py >= display.height()) return 0;
      return qGray(display.pixel(px, py));
    };
    // The offsets are tried in the listed order, and the first that decodes is returned.
    if (auto marker = recorder::ReadMarker(brightness)) return marker;
  }
  return std::nullopt;
}

void ViewerTest::StartViewer(const recorder::RecorderOptions& options) {
  recorder_ = std::make_unique<RunningRecorder>(options);
  ASSERT_TRUE(recorder_->listening());
  OrvixView::Options o;
  o.settingsFile = settingsDir_.filePath("info.ini");
  // Only the third pause keeps any length, so the other steps do not slow the tests.
  o.pauses = {std::chrono::milliseconds(0), std::chrono::milliseconds(0), std::chrono::milliseconds(100),
              std::chrono::milliseconds(0)};
  o.clock = clock_;
  o.audioDevice = audioDevice_;
  // With no folder named by the test, snapshots go inside the temporary settings folder and vanish
  // with it.
  o.snapshotFolder = snapshotFolder_.isEmpty() ? settingsDir_.filePath("snapshots") : snapshotFolder_;
  frame_ = std::make_unique<MainFrame>(o);
  ASSERT_TRUE(frame_->view().InitialUpdate());
  frame_->show();
  Type(control::kAddressEdit, "127.0.0.1");
  Type(control::kPortEdit, QString::number(recorder_->port()));
  Type(control::kIdEdit, "admin");
}

void ViewerTest::Type(int id, const QString& text) {
  auto* edit = qobject_cast<QLineEdit*>(view().Control(id));
  ASSERT_NE(edit, nullptr) << id;
  edit->setFocus();
  // Selecting all and deleting first makes typing replace the old text; typing "" leaves the edit
  // empty.
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

QString ViewerTest::Text(int id) const {
  QWidget* w = frame_->view().Control(id);
  if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text();
  if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
  // Controls that are neither a line edit nor a label read as empty.
  return {};
}

void ViewerTest::Click(int id) {
  QWidget* w = view().Control(id);
  ASSERT_NE(w, nullptr) << id;
  QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
  // What the click started on a timer (entering search, the connection's reset) runs its
  // course, as it does before the operator's next look at the form.
  PumpUntil([&] { return !view().IsBusy(); }, std::chrono::milliseconds(5000));
}

bool ViewerTest::Enabled(int id) const { return frame_->view().Control(id)->isEnabled(); }

void ViewerTest::ConnectWith(const QString& password) {
  Type(control::kPasswordEdit, password);
  Click(control::kConnect);
  // Settled means neither the waiting text nor empty; callers check which status it settled on.
  PumpUntil([&] { return Status() != "PLEASE WAIT..." && !Status().isEmpty(); }, std::chrono::milliseconds(10000));
}

bool ViewerTest::WaitForPictures(int count) {
  // Counts from the decoder's total at the call, so `count` means new pictures.
  const uint64_t from = view().session().decoder().Totals().pictures;
  return PumpUntil([&] { return view().session().decoder().Totals().pictures >= from + static_cast<uint64_t>(count); },
                   std::chrono::milliseconds(10000));
}

std::optional<recorder::MarkerPayload> ViewerTest::Marker(int layout, int slot) {
  // A fresh grab each call, so the marker is what is on screen now.
  return PaneMarker(frame_->grab().toImage(), layout, slot);
}

bool ViewerTest::WaitForMarker(int layout, int slot, uint32_t channel) {
  return PumpUntil(
      [&] {
        const auto m = Marker(layout, slot);
        // A pane with no readable marker, or another camera's, keeps the wait going.
        return m && m->channel == channel;
      },
      std::chrono::milliseconds(10000));
}

}  // namespace orvix::test
