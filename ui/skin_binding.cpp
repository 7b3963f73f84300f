#include "ui/skin_binding.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include "skinlib/skin_bitmap_handle.h"
#include "ui/ui_log.h"

namespace orvix {

QString SkinBinding::LibraryPath(const QString& folder) {
#if defined(Q_OS_WIN)
  const QString file = QStringLiteral("OrvixSkinDll.dll");
#elif defined(Q_OS_MACOS)
  const QString file = QStringLiteral("libOrvixSkinDll.dylib");
#else
  const QString file = QStringLiteral("libOrvixSkinDll.so");
#endif
  return QDir(folder).filePath(file);
}

bool SkinBinding::Load(const QString& folder) {
  // Never unloaded: pictures and rectangles are handed out for the whole run. The file is named
  // in full, so the library is looked for in the program's folder only.
  static QLibrary library;
  library.setFileName(LibraryPath(folder));
  if (!library.load()) {
    // Qt's text for a missing file names the last of the names it tried, not the file.
    loadError_ = QFileInfo::exists(library.fileName()) ? library.errorString() : QStringLiteral("no such file");
    qCWarning(lcUi) << "skin library not loaded:" << loadError_;
    return false;
  }
  auto getBitmap = reinterpret_cast<SKinDll_GetBitmapHandlePath_t>(library.resolve("SKinDll_GetBitmapHandlePath"));
  auto getRect = reinterpret_cast<SKinDll_GetCtrlRect_t>(library.resolve("SKinDll_GetCtrlRect"));
  auto setModulePath = reinterpret_cast<SKinDll_SetModulePath_t>(library.resolve("SKinDll_SetModulePath"));
  if (getBitmap == nullptr || getRect == nullptr || setModulePath == nullptr) {
    loadError_ = QStringLiteral("an entry point is missing: ") + library.errorString();
    qCWarning(lcUi) << "skin library" << library.fileName() << "lacks an export:" << library.errorString();
    return false;
  }
  getBitmap_ = getBitmap;
  getRect_ = getRect;
  setModulePath_ = setModulePath;
  loadError_.clear();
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
