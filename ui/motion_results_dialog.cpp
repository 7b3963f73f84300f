/*
 * Builds a list window of motion events that deletes itself when closed. It has one row per found
 * event, in the order given, with EventText as its text and, when the event has a picture, that
 * picture scaled to 176 pixels wide as its icon. A click or activation hands the row number to
 * `chosen`, and that number is the event's index in `events`. MarkChosen moves the highlighted row
 * without calling `chosen`. An empty search gets one placeholder row and no handlers, so that row
 * is never handed on.
 */
#include "ui/motion_results_dialog.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "wire/calendar.h"

namespace orvix {
namespace {

constexpr int kThumbnailWidth = 176;

QString TimeOfDay(int64_t ms) {
  // Floors rather than truncates, so the remainder below is 0..999 even for negative ms: 12345
  // gives 12 s and tenths 3, and -1 gives -1 s and tenths 9.
  const int64_t seconds = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
  const DateTimeRecord t = RecordFromSeconds(static_cast<uint32_t>(seconds));
  return QString::asprintf("%02u:%02u:%02u.%d", unsigned{t.hour}, unsigned{t.minute}, unsigned{t.second},
                           static_cast<int>((ms - seconds * 1000) / 100));
}

}  // namespace

QString MotionResultsDialog::EventText(const MotionEvent& e) {
  return QStringLiteral("%1 - %2  %3%").arg(TimeOfDay(e.startMs), TimeOfDay(e.endMs)).arg(e.peakShare * 100, 0, 'f', 1);
}

MotionResultsDialog::MotionResultsDialog(QWidget* parent, const QString& what,
                                         const std::vector<MotionSearch::Found>& events, std::function<void(int)> chosen)
    : QDialog(parent) {
  setWindowTitle(QStringLiteral("Motion: %1 events").arg(events.size()));
  setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(this);
  auto* heading = new QLabel(what, this);
  heading->setWordWrap(true);
  layout->addWidget(heading);
  list_ = new QListWidget(this);
  list_->setIconSize(QSize(kThumbnailWidth, kThumbnailWidth * 3 / 4));
  list_->setMinimumSize(kThumbnailWidth + 240, 360);
  for (const MotionSearch::Found& f : events) {
    auto* item = new QListWidgetItem(EventText(f.event), list_);
    if (!f.thumbnail.isNull()) {
      item->setIcon(QIcon(QPixmap::fromImage(f.thumbnail.scaledToWidth(kThumbnailWidth, Qt::SmoothTransformation))));
    }
  }
  if (events.empty()) new QListWidgetItem(QStringLiteral("Nothing moved in the span."), list_);
  layout->addWidget(list_);
  if (!events.empty()) {
    connect(list_, &QListWidget::itemActivated, this, [this, chosen](QListWidgetItem* item) { chosen(list_->row(item)); });
    connect(list_, &QListWidget::itemClicked, this, [this, chosen](QListWidgetItem* item) { chosen(list_->row(item)); });
  }
}

void MotionResultsDialog::MarkChosen(int index) {
  if (index < 0 || index >= list_->count()) return;
  list_->setCurrentRow(index);
}

}  // namespace orvix
