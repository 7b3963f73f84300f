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
  Writer(const QString& folder, const QImage& form) : folder_(folder), form_(form) {}

  // Keys the art onto the part of the form it will cover and writes it.
  void Put(const QString& name, const QImage& art, const QRect& place) {
    const QImage under = form_.copy(QRect(place.topLeft(), art.size()));
    Save(name, KeyOntoForm(art, under));
  }

  void Save(const QString& name, const QImage& image) {
    if (!WriteBmp24(image, folder_.filePath(name))) failed_ = true;
    written_ << name;
  }

  QStringList Result() const { return failed_ ? QStringList() : written_; }

 private:
  QDir folder_;
  QImage form_;
  QStringList written_;
  bool failed_ = false;
};

}  // namespace

QStringList WriteSkin(const QString& imgFolder) {
  if (!QDir().mkpath(imgFolder)) return {};
  const QImage form = DrawBackground();
  Writer out(imgFolder, form);
  out.Save(kBackgroundFile, form);

  for (const ButtonArt& button : Buttons()) {
    const QRect place = SkinRect(button.skinIndex);
    for (Face face : {Face::Normal, Face::Over, Face::Down, Face::Disabled}) {
      if (face == Face::Disabled && !button.hasDisabledPicture) continue;
      out.Put(QString::fromStdString(FaceFileName(button, face)),
              DrawButtonFace(button, face, place.size()), place);
    }
  }

  const QRect slider = SkinRect(kSliderSkinIndex);
  out.Put(kTrackNormalFile, DrawTrack(slider.size(), false), slider);
  out.Put(kTrackActiveFile, DrawTrack(slider.size(), true), slider);
  // The thumb travels along the whole channel; key it onto the form at the channel's middle.
  const QRect thumbPlace(slider.center().x() - kThumbSize / 2, slider.top(), kThumbSize,
                         kThumbSize);
  out.Put(kThumbNormalFile, DrawThumb(kThumbSize, false), thumbPlace);
  out.Put(kThumbActiveFile, DrawThumb(kThumbSize, true), thumbPlace);
  return out.Result();
}

}  // namespace orvix::skin
