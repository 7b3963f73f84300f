#pragma once
// The program's folder as the skin library keeps it: one process-wide buffer of 260 UTF-16
// units (259 characters and the terminator), empty until the program sets it. It is written
// once at set-up and read by picture loads; a mutex keeps a load from seeing half a write.

#include <optional>
#include <string>
#include <string_view>

namespace orvix {

inline constexpr size_t kSkinPathUnits = 260;  // including the terminating NUL

// Stores the folder. A path that does not fit is refused and leaves the library without a usable
// folder (loads fail) rather than pointing it at a cut-off, wrong folder.
bool SetSkinModulePath(std::u16string_view path);

// "<folder>/img/<fileName>", or none when no usable folder is set or the result would not fit
// the 260-unit buffer. With a folder that ends in a separator the name carries a doubled one,
// which the file system accepts.
std::optional<std::u16string> ComposeSkinFilePath(std::u16string_view fileName);

}  // namespace orvix
