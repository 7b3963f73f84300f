/*
 * Builds a name beside a path by putting "-ADDED" before its last extension, or at its end.
 */
#include "exporter/file_name.h"

namespace orvix {

std::string NameWithSuffix(const std::string& path, const std::string& added) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  // "dir.x/clip" gives "dir.x/clip-1".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + "-" + added;
  return path.substr(0, dot) + "-" + added + path.substr(dot);
}

}  // namespace orvix
