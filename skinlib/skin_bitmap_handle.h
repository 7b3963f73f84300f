#pragma once
// Caller side of a skin bitmap handle. The library hands out a heap QImage behind the opaque
// pointer; the program and the library share one Qt, so the caller may read and free it here
// without a fifth export.

#include <memory>

#include <QImage>

#include "skinlib/skin_exports.h"

namespace orvix {

inline OrvixSkinBitmap* ToSkinBitmap(QImage* image) {
  return reinterpret_cast<OrvixSkinBitmap*>(image);
}

inline const QImage& SkinBitmapImage(const OrvixSkinBitmap* handle) {
  return *reinterpret_cast<const QImage*>(handle);
}

inline void FreeSkinBitmap(OrvixSkinBitmap* handle) {
  delete reinterpret_cast<QImage*>(handle);
}

struct SkinBitmapDeleter {
  void operator()(OrvixSkinBitmap* handle) const { FreeSkinBitmap(handle); }
};
using SkinBitmapPtr = std::unique_ptr<OrvixSkinBitmap, SkinBitmapDeleter>;

}  // namespace orvix
