/*
 * Picks between ordinary and double-density skin pictures by the screen's pixel ratio. It falls
 * back to the ordinary file when the sharper one is missing or fails to load.
 */
#include "ui/screen_skin.h"

#include <QFileInfo>
#include <QGuiApplication>

#include "skinlib/skin_image.h"

namespace orvix {

// Without a QGuiApplication, or at a ratio below 1, the ratio is taken as 1.
qreal ScreenPixelRatio() { return qGuiApp != nullptr ? std::max<qreal>(1.0, qGuiApp->devicePixelRatio()) : 1.0; }

// A ratio of 1.25 gives 1, and both 1.5 and 3.0 give 2; no set above 2x is chosen.
int SkinPictureRatio() { return ScreenPixelRatio() >= 1.5 ? 2 : 1; }

QString SkinFileAtRatio(const QString& name, int ratio) {
  if (ratio <= 1) return name;
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot < 0) return name + QStringLiteral("@%1x").arg(ratio);
  return name.left(dot) + QStringLiteral("@%1x").arg(ratio) + name.mid(dot);
}

QImage LoadSkinPictureForScreen(const QString& path) {
  const int ratio = SkinPictureRatio();
  if (ratio > 1) {
    const QString sharper = SkinFileAtRatio(path, ratio);
    if (QFileInfo::exists(sharper)) {
      QImage picture = LoadSkinPicture(sharper);
      if (!picture.isNull()) {
        picture.setDevicePixelRatio(ratio);
        return picture;
      }
    }
  }
  return LoadSkinPicture(path);
}

}  // namespace orvix
