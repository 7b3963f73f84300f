/*
 * Rebuilds the skin's first look by reading the written pictures back through the skin library's
 * exports. It sets the library's folder, loads the background, and paints each button's normal
 * picture at its skin rectangle, then the slider parts. Each handle is owned by a SkinBitmapPtr
 * and freed at scope end, and any failed load ends with a null image.
 */
#include "skin/preview.h"

#include <QPainter>

#include "skin/skin_catalogue.h"
#include "skinlib/skin_bitmap_handle.h"

namespace orvix::skin {
namespace {

SkinBitmapPtr Load(const char* fileName) {
  OrvixSkinBitmap* handle = nullptr;
  // The export's result is ignored; a failed load leaves handle null, which each caller tests.
  SKinDll_GetBitmapHandlePath(QString::fromLatin1(fileName).toStdU16String().c_str(), &handle);
  return SkinBitmapPtr(handle);
}

}  // namespace

QImage ComposePreview(const QString& folder) {
  SKinDll_SetModulePath((folder + "/").toStdU16String().c_str());
  SkinBitmapPtr background = Load(kBackgroundFile);
  if (!background) return {};
  QImage image = SkinBitmapImage(background.get()).convertToFormat(QImage::Format_RGB32);
  QPainter p(&image);

  for (const ButtonArt& button : Buttons()) {
    SkinBitmapPtr picture = Load(FaceFileName(button, Face::Normal).c_str());
    if (!picture) return {};
    p.drawImage(SkinRect(button.skinIndex).topLeft(), SkinBitmapImage(picture.get()));
  }

  // The slider at a third of the recording: played channel left of the thumb, idle right of it.
  SkinBitmapPtr idle = Load(kTrackNormalFile);
  SkinBitmapPtr played = Load(kTrackActiveFile);
  SkinBitmapPtr thumb = Load(kThumbNormalFile);
  if (!idle || !played || !thumb) return {};
  const QRect slider = SkinRect(kSliderSkinIndex);
  // For the 648-wide slider this is 216: the played track runs up to 216, the idle track runs from
  // 216 on, and the 16-pixel thumb is drawn at 208.
  const int centre = slider.width() / 3;
  p.drawImage(slider.topLeft(), SkinBitmapImage(played.get()), QRect(0, 0, centre, slider.height()));
  p.drawImage(slider.topLeft() + QPoint(centre, 0), SkinBitmapImage(idle.get()),
              QRect(centre, 0, slider.width() - centre, slider.height()));
  p.drawImage(slider.topLeft() + QPoint(centre - kThumbSize / 2, 0), SkinBitmapImage(thumb.get()));
  return image;
}

}  // namespace orvix::skin
