#pragma once
// Names beside a file's name: the same folder and extension with a word added to the name.

#include <string>

namespace orvix {

// "FOLDER/NAME.EXT" -> "FOLDER/NAME-ADDED.EXT"; a name without an extension gets "-ADDED" at
// its end. A dot in a folder's name is not taken for the extension.
std::string NameWithSuffix(const std::string& path, const std::string& added);

}  // namespace orvix
