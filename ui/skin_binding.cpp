#include "ui/skin_binding.h"

#include <QDir>
#include <QLibrary>

#include "skinlib/skin_bitmap_handle.h"
#include "ui/ui_log.h"

namespace orvix {

bool SkinBinding::Load(const QString& folder) {
  // Never unloaded: pictures and rectangles are handed out for the whole run.
  static QLibrary library;
  library.setFileName(QDir(folder).filePath("OrvixSkinDll"));
  if (!library.load()) {
    qCWarning(lcUi) << "skin library not loaded:" << library.errorString();
    return false;
  }
  auto getBitmap = reinterpret_cast<SKinDll_GetBitmapHandlePath_t>(library.resolve("SKinDll_GetBitmapHandlePath"));
  auto getRect = reinterpret_cast<SKinDll_GetCtrlRect_t>(library.resolve("SKinDll_GetCtrlRect"));
  auto setModulePath = reinterpret_cast<SKinDll_SetModulePath_t>(library.resolve("SKinDll_SetModulePath"));
  if (getBitmap == nullptr || getRect == nullptr || setModulePath == nullptr) {
    qCWarning(lcUi) << "skin library" << library.fileName() << "lacks an export:" << library.errorString();
    return false;
  }
  getBitmap_ = getBitmap;
  getRect_ = getRect;
  setModulePath_ = setModulePath;
  return true;
}

QRect SkinBinding::ControlRect(int skinIndex) const {
  OrvixSkinRect r{0, 0, 0, 0};
  getRect_(skinIndex, &r);
  return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

void SkinBinding::SetModulePath(const QString& folder) const {
  const std::u16string path = folder.toStdU16String();
  setModulePath_(path.c_str());
}

QImage SkinBinding::LoadBitmap(const QString& fileName) const {
  const std::u16string name = fileName.toStdU16String();
  OrvixSkinBitmap* handle = nullptr;
  getBitmap_(name.c_str(), &handle);
  const SkinBitmapPtr owned(handle);
  if (!owned) {
    qCWarning(lcUi) << "skin picture" << fileName << "not loaded";
    return QImage();
  }
  return SkinBitmapImage(owned.get());
}

}  // namespace orvix
