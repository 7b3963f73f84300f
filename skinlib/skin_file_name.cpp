/*
 * Rejects skin picture names that could leave the skin folder: empty, rooted or drive-lettered
 * names, and any ".." step between either kind of separator.
 */
#include "skinlib/skin_file_name.h"

namespace orvix {

namespace {
bool IsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }
}  // namespace

bool IsSkinFileNameSafe(std::u16string_view name) {
  if (name.empty() || IsSeparator(name.front())) return false;
  if (name.size() >= 2 && name[1] == u':') return false;
  size_t start = 0;
  // The loop runs while start equals size() too, so the final step is still tested; for "a/..",
  // "a" is checked, then "..", which returns false.
  while (start <= name.size()) {
    size_t end = start;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    if (name.substr(start, end - start) == u"..") return false;
    start = end + 1;
  }
  return true;
}

}  // namespace orvix
