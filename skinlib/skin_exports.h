#pragma once
// The four exports of OrvixSkinDll. The program opens the library by name at run time and binds
// these by their undecorated names; the pointer types below are what it binds them to.
// Texts are NUL-terminated UTF-16. A bitmap handle is owned by the caller: free it with
// orvix::FreeSkinBitmap (skinlib/skin_bitmap_handle.h).

#include <cstdint>

#if defined(ORVIX_SKINDLL_BUILD)
#define ORVIX_SKINDLL_EXPORT __attribute__((visibility("default")))
#else
#define ORVIX_SKINDLL_EXPORT
#endif

extern "C" {

// Opaque: a loaded picture with its magenta pixels already transparent.
typedef struct OrvixSkinBitmap OrvixSkinBitmap;

// Form pixels; right and bottom are exclusive.
typedef struct OrvixSkinRect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
} OrvixSkinRect;

// Stores the program's folder for later picture loads. Returns 1; 0 when the path does not fit
// the 260-unit buffer, in which case picture loads fail until a fitting path is set.
ORVIX_SKINDLL_EXPORT int32_t SKinDll_SetModulePath(const char16_t* path);

// Loads <module path>/img/<fileName>. A null file name returns 0 and leaves *out alone;
// otherwise *out becomes the handle (null on failure) and the result is 1 exactly when it is set.
ORVIX_SKINDLL_EXPORT int32_t SKinDll_GetBitmapHandlePath(const char16_t* fileName,
                                                         OrvixSkinBitmap** out);

// The library carries no pictures of its own: *out becomes null; always 0.
ORVIX_SKINDLL_EXPORT int32_t SKinDll_GetBitmapHandleID(uint32_t resourceId, OrvixSkinBitmap** out);

// Fills *out with the rectangle of the skin index (low 16 bits); an unknown index leaves *out
// unchanged. Always 0, so callers cannot tell the two apart.
ORVIX_SKINDLL_EXPORT int32_t SKinDll_GetCtrlRect(int32_t skinIndex, OrvixSkinRect* out);

typedef int32_t (*SKinDll_SetModulePath_t)(const char16_t*);
typedef int32_t (*SKinDll_GetBitmapHandlePath_t)(const char16_t*, OrvixSkinBitmap**);
typedef int32_t (*SKinDll_GetBitmapHandleID_t)(uint32_t, OrvixSkinBitmap**);
typedef int32_t (*SKinDll_GetCtrlRect_t)(int32_t, OrvixSkinRect*);

}  // extern "C"
