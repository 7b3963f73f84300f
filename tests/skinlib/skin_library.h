#pragma once
// OrvixSkinDll opened by name from the test program's folder, with its four exports bound.

#include "skinlib/skin_exports.h"

namespace orvix::test {

struct SkinLibrary {
  SKinDll_SetModulePath_t setModulePath = nullptr;
  SKinDll_GetBitmapHandlePath_t getBitmapHandlePath = nullptr;
  SKinDll_GetBitmapHandleID_t getBitmapHandleId = nullptr;
  SKinDll_GetCtrlRect_t getCtrlRect = nullptr;
};

// Loaded once and kept for the process, as the program keeps it; aborts the test on failure.
const SkinLibrary& Skin();

}  // namespace orvix::test
