#pragma once
// A picture is named relative to the skin folder; a name must never lead out of it.

#include <string_view>

namespace orvix {

// False for an empty name, an absolute name (leading '/' or '\', or a drive letter) and any name
// with a ".." step; both separators count, since names come from either kind of system.
bool IsSkinFileNameSafe(std::u16string_view name);

}  // namespace orvix
