#pragma once
// The causes one object has already logged, so that an error repeated at every frame or every
// record reaches the log once. Belongs to one object and is used by its thread only.

#include <set>
#include <string>

namespace orvix {

class LoggedCauses {
 public:
  // True the first time `cause` is seen.
  bool First(const std::string& cause) { return seen_.insert(cause).second; }

 private:
  std::set<std::string> seen_;
};

}  // namespace orvix
