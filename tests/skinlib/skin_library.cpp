/*
 * Opens the skin library once per process from the test program's folder and binds its exports
 * into a SkinLibrary that Skin() builds on its first call and hands to every later caller. A
 * missing export records a test failure but leaves only that pointer null; the load goes on.
 */
#include "skin_library.h"

#include <QCoreApplication>
#include <QLibrary>
#include <gtest/gtest.h>

namespace orvix::test {
namespace {

template <typename Fn>
Fn Bind(QLibrary& library, const char* name) {
  auto fn = reinterpret_cast<Fn>(library.resolve(name));
  if (!fn) ADD_FAILURE() << "export missing: " << name;
  return fn;
}

SkinLibrary LoadByName() {
  static QLibrary library(QCoreApplication::applicationDirPath() + "/OrvixSkinDll");
  SkinLibrary skin;
  if (!library.load()) {
    ADD_FAILURE() << library.errorString().toStdString();
    return skin;
  }
  skin.setModulePath = Bind<SKinDll_SetModulePath_t>(library, "SKinDll_SetModulePath");
  skin.getBitmapHandlePath =
      Bind<SKinDll_GetBitmapHandlePath_t>(library, "SKinDll_GetBitmapHandlePath");
  skin.getBitmapHandleId = Bind<SKinDll_GetBitmapHandleID_t>(library, "SKinDll_GetBitmapHandleID");
  skin.getCtrlRect = Bind<SKinDll_GetCtrlRect_t>(library, "SKinDll_GetCtrlRect");
  return skin;
}

}  // namespace

const SkinLibrary& Skin() {
  static const SkinLibrary skin = LoadByName();
  // Only getCtrlRect is checked. It stays null after a failed load or when that export is missing,
  // and the process then ends.
  if (!skin.getCtrlRect) std::abort();
  return skin;
}

}  // namespace orvix::test
