/*
 * Implements the C exports on top of the path, file-name check, picture loading and layout-table
 * helpers. A successful load hands the caller a new heap QImage through the opaque handle.
 */
#include "skinlib/skin_exports.h"

#include <string_view>

#include <QString>

#include "skinlib/control_rects.h"
#include "skinlib/module_path.h"
#include "skinlib/skin_bitmap_handle.h"
#include "skinlib/skin_file_name.h"
#include "skinlib/skin_image.h"

namespace {

std::u16string_view View(const char16_t* text) {
  // A null pointer becomes an empty view, so setting a null path stores an empty folder and
  // returns 1.
  return text ? std::u16string_view(text) : std::u16string_view();
}

}  // namespace

extern "C" {

int32_t SKinDll_SetModulePath(const char16_t* path) {
  return orvix::SetSkinModulePath(View(path)) ? 1 : 0;
}

int32_t SKinDll_GetBitmapHandlePath(const char16_t* fileName, OrvixSkinBitmap** out) {
  if (!fileName || !out) return 0;
  *out = nullptr;
  const std::u16string_view name(fileName);
  if (!orvix::IsSkinFileNameSafe(name)) return 0;
  const auto full = orvix::ComposeSkinFilePath(name);
  if (!full) return 0;
  QImage picture = orvix::LoadSkinPicture(
      QString::fromUtf16(full->data(), static_cast<qsizetype>(full->size())));
  if (picture.isNull()) return 0;
  *out = orvix::ToSkinBitmap(new QImage(std::move(picture)));
  return 1;
}

int32_t SKinDll_GetBitmapHandleID(uint32_t /*resourceId*/, OrvixSkinBitmap** out) {
  if (out) *out = nullptr;
  return 0;
}

int32_t SKinDll_GetCtrlRect(int32_t skinIndex, OrvixSkinRect* out) {
  // The cast keeps only the low 16 bits: 65537 reads as 1, while -1 becomes 65535, which is past
  // the table and leaves out unchanged.
  const auto rect = orvix::ControlRect(static_cast<uint16_t>(skinIndex));
  if (rect && out) *out = *rect;
  return 0;
}

}  // extern "C"
