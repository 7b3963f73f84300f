#pragma once

#include "wire/requests.h"

namespace orvix {

// Puts one whole request on the wire. Called from the window, receive and decode threads.
class RequestSender {
 public:
  virtual ~RequestSender() = default;
  virtual bool Send(const Request& request) = 0;
};

}  // namespace orvix
