/*
 * Draws the background, keys every button face and slider part onto it, and writes each picture as
 * a 24-bit BMP. WriteSkin drives a Writer that holds the drawn form, so the form must exist before
 * any Put copies the pixels under a picture. The Writer collects every file name and remembers any
 * write failure, so the result is all or nothing.
 */
#include "skin/skin_writer.h"

#include <QDir>

#include "skin/background_art.h"
#include "skin/bmp_writer.h"
#include "skin/button_art.h"
#include "skin/keyed_art.h"
#include "skin/skin_catalogue.h"
#include "skin/slider_art.h"

namespace orvix::skin {
namespace {

class Writer {
 public:
  Writer(const QString& folder, const QImage& form, int ratio) : folder_(folder), form_(form), ratio_(ratio) {}

  // Keys the art onto the part of the form it will cover and writes it.
  void Put(const QString& name, const QImage& art, const QRect& place) {
    // place is in form units but the form is drawn at ratio, so only its corner is scaled;
    // art.size() is already in device pixels. At ratio 2, place (681, 512) copies from (1362,
    // 1024).
    QImage under = form_.copy(QRect(place.topLeft() * ratio_, art.size()));
    under.setDevicePixelRatio(ratio_);
    Save(name, KeyOntoForm(art, under));
  }

  void Save(const QString& name, const QImage& image) {
    const QString file = FileNameAtRatio(name, ratio_);
    if (!WriteBmp24(image, folder_.filePath(file))) failed_ = true;
    // A name is listed even when its write failed; in that case Result drops the whole list.
    written_ << file;
  }

  QStringList Result() const { return failed_ ? QStringList() : written_; }

 private:
  QDir folder_;
  QImage form_;
  int ratio_;
  QStringList written_;
  bool failed_ = false;
};

}  // namespace

QString FileNameAtRatio(const QString& name, int ratio) {
  if (ratio == 1) return name;
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  return name.left(dot) + QStringLiteral("@%1x").arg(ratio) + name.mid(dot);
}

QStringList WriteSkin(const QString& imgFolder, int ratio) {
  if (ratio < 1 || !QDir().mkpath(imgFolder)) return {};
  const QImage form = DrawBackground(ratio);
  Writer out(imgFolder, form, ratio);
  out.Save(kBackgroundFile, form);

  for (const ButtonArt& button : Buttons()) {
    const QRect place = SkinRect(button.skinIndex);
    for (Face face : {Face::Normal, Face::Over, Face::Down, Face::Disabled}) {
      // Search and live have no disabled picture.
      if (face == Face::Disabled && !button.hasDisabledPicture) continue;
      out.Put(QString::fromStdString(FaceFileName(button, face)),
              DrawButtonFace(button, face, place.size(), ratio), place);
    }
  }

  const QRect slider = SkinRect(kSliderSkinIndex);
  out.Put(kTrackNormalFile, DrawTrack(slider.size(), false, ratio), slider);
  out.Put(kTrackActiveFile, DrawTrack(slider.size(), true, ratio), slider);
  // The thumb travels along the whole channel; key it onto the form at the channel's middle.
  const QRect thumbPlace(slider.center().x() - kThumbSize / 2, slider.top(), kThumbSize,
                         kThumbSize);
  out.Put(kThumbNormalFile, DrawThumb(kThumbSize, false, ratio), thumbPlace);
  out.Put(kThumbActiveFile, DrawThumb(kThumbSize, true, ratio), thumbPlace);
  return out.Result();
}

}  // namespace orvix::skin
