/*
 * Keeps one process-wide folder in a function-local static guarded by a mutex. SetSkinModulePath
 * writes it and ComposeSkinFilePath reads it to build picture paths.
 */
#include "skinlib/module_path.h"

#include <mutex>

namespace orvix {
namespace {

struct ModulePath {
  std::mutex lock;
  std::u16string folder;  // never longer than kSkinPathUnits - 1
  // It starts usable with an empty folder, so a compose before any set yields "/img/<name>".
  bool usable = true;     // false after a path was refused
};

ModulePath& Shared() {
  static ModulePath instance;
  return instance;
}

}  // namespace

bool SetSkinModulePath(std::u16string_view path) {
  ModulePath& m = Shared();
  std::lock_guard guard(m.lock);
  // 260 units or more leaves no room for the terminator.
  if (path.size() >= kSkinPathUnits) {
    m.folder.clear();
    m.usable = false;
    return false;
  }
  m.folder.assign(path);
  m.usable = true;
  return true;
}

std::optional<std::u16string> ComposeSkinFilePath(std::u16string_view fileName) {
  ModulePath& m = Shared();
  std::lock_guard guard(m.lock);
  if (!m.usable) return std::nullopt;
  std::u16string full = m.folder + u"/img/";
  full.append(fileName);
  // The same bound applies to the whole path.
  if (full.size() >= kSkinPathUnits) return std::nullopt;
  return full;
}

}  // namespace orvix
