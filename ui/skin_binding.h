#pragma once
// The program's hold on the skin library OrvixSkinDll: loaded once by name from the program's
// folder, its three entry points bound, and kept loaded until the process ends. Window
// thread only.

#include <QImage>
#include <QRect>
#include <QString>

#include "skinlib/skin_exports.h"

namespace orvix {

class SkinBinding {
 public:
  // Loads the library from `folder` and binds the entry points; false when the library or any
  // of the three entry points is missing (then nothing else may be called, and loadError()
  // says why).
  bool Load(const QString& folder);
  bool IsLoaded() const { return getRect_ != nullptr; }
  const QString& loadError() const { return loadError_; }
  // The library's file in `folder`, as the program looks for it.
  static QString LibraryPath(const QString& folder);

  // The form rectangle of a skin index; an unknown index gives an empty rectangle.
  QRect ControlRect(int skinIndex) const;
  // Tells the library where the program's folder is (with its trailing separator).
  void SetModulePath(const QString& folder) const;
  // A picture from the skin's img folder; a null image when it cannot be loaded.
  QImage LoadBitmap(const QString& fileName) const;

 private:
  SKinDll_GetBitmapHandlePath_t getBitmap_ = nullptr;
  SKinDll_GetCtrlRect_t getRect_ = nullptr;
  SKinDll_SetModulePath_t setModulePath_ = nullptr;
  QString loadError_;
};

}  // namespace orvix
