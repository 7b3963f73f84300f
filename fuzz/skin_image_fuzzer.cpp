// A skin picture file loaded the way the program loads it: through the skin library's
// SKinDll_GetBitmapHandlePath on <module path>/img/<name>, which reads it as BMP only and
// keys magenta out into transparency. Every input is written to a private temporary folder.

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <QImage>

#include "skinlib/skin_bitmap_handle.h"
#include "skinlib/skin_exports.h"

namespace {

struct Folder {
  std::string root;
  std::string picture;
  Folder() {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/orvix-skin-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    root = pattern;
    if (mkdir((root + "/img").c_str(), 0700) != 0) std::abort();
    picture = root + "/img/fuzz.bmp";
    const std::u16string path(root.begin(), root.end());  // mkdtemp names are ASCII
    if (SKinDll_SetModulePath(path.c_str()) != 1) std::abort();
  }
  ~Folder() {
    unlink(picture.c_str());
    rmdir((root + "/img").c_str());
    rmdir(root.c_str());
  }
};

// The check walks every pixel; traced for coverage it cost more than the load itself, and its
// branches say nothing about the loader.
__attribute__((no_sanitize("coverage"))) bool AnyMagenta(const QImage& image) {
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if (row[x] == qRgb(255, 0, 255)) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Folder folder;
  FILE* f = std::fopen(folder.picture.c_str(), "wb");
  if (!f) std::abort();
  if (size && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);

  OrvixSkinBitmap* handle = nullptr;
  const int32_t loaded = SKinDll_GetBitmapHandlePath(u"fuzz.bmp", &handle);
  if ((loaded == 1) != (handle != nullptr)) std::abort();
  if (!handle) return 0;
  const QImage& image = orvix::SkinBitmapImage(handle);
  if (image.isNull() || image.format() != QImage::Format_ARGB32_Premultiplied) std::abort();
  // No magenta pixel survives the load; its place is fully transparent.
  if (AnyMagenta(image)) std::abort();
  orvix::FreeSkinBitmap(handle);
  return 0;
}
