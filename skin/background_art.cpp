/*
 * Paints the form background into one opaque image at a given pixel ratio. Most shapes are placed
 * from the layout's rectangles through SkinRect, so the art follows the controls. The title bar
 * and a few separator lines use fixed coordinates. The helpers Panel, Well and Caption give every
 * panel, edit well and label the same pen, fill and font. DrawBackground fills the base colour
 * first and then paints each section over it in turn, all with antialiasing on.
 */
#include "skin/background_art.h"

#include <QLinearGradient>
#include <QPainter>

#include "skin/art_canvas.h"
#include "skin/glyphs.h"
#include "skin/palette.h"
#include "skin/skin_catalogue.h"

namespace orvix::skin {
namespace {

// Used only when the whole-form place has an empty rectangle.
constexpr int kFormWidth = 880;
constexpr int kFormHeight = 660;

// Skin indices of the places the background prepares.
constexpr int kWholeForm = 33;
constexpr int kVideo = 34;
constexpr int kAddressEdit = 35;
constexpr int kInfoPanel = 39;
constexpr int kAudioCheck = 40;
constexpr int kYearEdit = 41;
constexpr int kExitButton = 21;

// Pushes each edge out by `by`, keeping fractional offsets so that 1-pixel outlines land on pixel
// centres.
QRectF Grown(const QRect& r, double by) {
  return QRectF(r).adjusted(-by, -by, by, by);
}

void Panel(QPainter& p, const QRectF& area, const QColor& fill) {
  p.setPen(QPen(kPanelEdge, 1.0));
  p.setBrush(fill);
  // The half-pixel inset keeps the 1-pixel edge inside `area` instead of straddling its border.
  p.drawRoundedRect(area.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}

// A black well one pixel larger than the control it holds, so the control's own black
// background joins it seamlessly.
void Well(QPainter& p, const QRect& control) {
  p.setPen(QPen(kEdge, 1.0));
  p.setBrush(kScreen);
  // For a control at x = 100, the grown edge lies at 98.5: the pen covers pixel 98 and the fill
  // covers 99, one pixel outside the control.
  p.drawRoundedRect(Grown(control, 1.5), 2, 2);
}

void Caption(QPainter& p, const QRectF& area, const QString& text, int alignment,
             const QColor& colour = kTextDim, int size = 9) {
  p.setFont(CaptionFont(size, true));
  p.setPen(colour);
  p.drawText(area, alignment, text);
}

void TitleBar(QPainter& p) {
  // The shade runs over the bar's 44 units, from kPanel at the top to kBase at the bottom, so the
  // bar blends into the base fill below it.
  QLinearGradient shade(0, 0, 0, 44);
  shade.setColorAt(0, kPanel);
  shade.setColorAt(1, kBase);
  p.fillRect(QRect(0, 0, kFormWidth, 44), shade);
  p.setPen(QPen(kPanelEdge, 1));
  // The line stops short of the round exit button that hangs over it.
  p.drawLine(QPointF(0, 43.5), QPointF(SkinRect(kExitButton).left() - 8, 43.5));
  p.setFont(CaptionFont(18, true));
  p.setPen(kAccent);
  p.drawText(QRectF(16, 10, 90, 26), Qt::AlignLeft | Qt::AlignVCenter, "ORVIX");
  Caption(p, QRectF(92, 10, 260, 26), "NETWORK VIDEO VIEWER", Qt::AlignLeft | Qt::AlignVCenter,
          kTextDim, 10);
}

void VideoBezel(QPainter& p) {
  const QRect video = SkinRect(kVideo);
  p.setPen(QPen(kPanelEdge, 2.0));
  p.setBrush(kScreen);
  p.drawRoundedRect(Grown(video, 2.0), 4, 4);
}

void ConnectionPanel(QPainter& p) {
  const QRect firstEdit = SkinRect(kAddressEdit);
  // The height runs from y = 66 to 6 below the fourth edit's bottom, so the panel grows with the
  // layout.
  const QRectF panel(668, 66, 202, SkinRect(kAddressEdit + 3).bottom() + 6 - 66);
  Panel(p, panel, kPanel);
  Caption(p, QRectF(panel.left() + 10, panel.top() + 10, 180, 14), "RECORDER",
          Qt::AlignLeft | Qt::AlignVCenter, kAccent, 10);
  p.setPen(QPen(kPanelEdge, 1));
  p.drawLine(QPointF(panel.left() + 10, panel.top() + 32.5),
             QPointF(panel.right() - 10, panel.top() + 32.5));
  // The labels go in the same order as the edits kAddressEdit + 0..3.
  const char* labels[] = {"IP", "PORT", "ID", "PW"};
  for (int i = 0; i < 4; ++i) {
    const QRect edit = SkinRect(kAddressEdit + i);
    Well(p, edit);
    // Each label spans from 8 inside the panel to 6 short of the first edit and is right-aligned,
    // so all labels end at the same distance from the edits.
    Caption(p, QRectF(panel.left() + 8, edit.top(), firstEdit.left() - panel.left() - 14,
                      edit.height()),
            labels[i], Qt::AlignRight | Qt::AlignVCenter);
  }
}

void InformationPanel(QPainter& p) {
  const QRect info = SkinRect(kInfoPanel);
  // Labels are drawn into this panel on black fills at run time, so the panel is black too.
  p.setPen(QPen(kPanelEdge, 1.0));
  p.setBrush(kScreen);
  p.drawRoundedRect(Grown(info, 0.5), 5, 5);
  p.setPen(QPen(kPanelEdge, 1));
  // The three dividers sit at fixed heights, offset by 0.5 so that each draws as one crisp pixel
  // row.
  for (int y : {250, 294, 340}) p.drawLine(QPointF(info.left() + 10, y + 0.5),
                                          QPointF(info.right() - 10, y + 0.5));
  Caption(p, QRectF(686, 362, 170, 14), "STATUS", Qt::AlignLeft | Qt::AlignVCenter, kTextDim, 9);
}

void RightControlPanels(QPainter& p) {
  const QRect pause = SkinRect(23);
  const QRect split4 = SkinRect(20);
  // The panel reaches 10 units above and below the pause button's rectangle.
  Panel(p, QRectF(668, pause.top() - 10, 202, pause.height() + 20), kPanel);
  p.setPen(QPen(kPanelEdge, 1));
  // A vertical divider between the two button groups, from just below the pause button's top to
  // just above split4's bottom.
  p.drawLine(QPointF(769.5, pause.top() + 4), QPointF(769.5, split4.bottom() - 3));
  const QRect first = SkinRect(1);
  const QRect last = SkinRect(16);
  // QRect::bottom() is the last row inside the rectangle, so + 11 leaves 10 units below the last
  // button, matching the 10 above the first.
  Panel(p, QRectF(668, first.top() - 10, 202, last.bottom() + 11 - (first.top() - 10)), kPanel);
}

void BottomPanel(QPainter& p) {
  const QRect connect = SkinRect(17);
  const QRect disconnect = SkinRect(18);
  const QRect slider = SkinRect(kSliderSkinIndex);
  // The panel takes the slider's width and runs from 8 above the connect button to 10 below the
  // disconnect button.
  Panel(p, QRectF(slider.left(), connect.top() - 8, slider.width(),
                  disconnect.bottom() + 11 - (connect.top() - 8)),
        kPanel);
  const char* fields[] = {"YEAR", "MON", "DAY", "HOUR", "MIN", "SEC"};
  for (int i = 0; i < 6; ++i) {
    const QRect edit = SkinRect(kYearEdit + i);
    Well(p, edit);
    // Each field name sits in a 12-unit strip ending 2 above its edit, widened by 4 on each side
    // and centred.
    Caption(p, QRectF(edit.left() - 4, edit.top() - 14, edit.width() + 8, 12), fields[i],
            Qt::AlignHCenter | Qt::AlignBottom, kTextDim, 8);
  }
  const QRect audio = SkinRect(kAudioCheck);
  // Right-aligned so the caption ends 6 units left of the check box.
  Caption(p, QRectF(audio.left() - 60, audio.top() - 2, 54, audio.height() + 4), "AUDIO",
          Qt::AlignRight | Qt::AlignVCenter);
}

}  // namespace

QImage DrawBackground(qreal ratio) {
  const QRect form = SkinRect(kWholeForm);
  // RGB32 has no alpha channel, so filling with kBase leaves no transparent pixel anywhere.
  QImage image = ArtCanvas(form.isEmpty() ? QSize(kFormWidth, kFormHeight) : form.size(), QImage::Format_RGB32, ratio);
  image.fill(kBase);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  TitleBar(p);
  VideoBezel(p);
  ConnectionPanel(p);
  InformationPanel(p);
  RightControlPanels(p);
  BottomPanel(p);
  return image;
}

}  // namespace orvix::skin
