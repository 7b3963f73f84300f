#pragma once
// One line per received request, decoded: plain text on standard error (unless quiet) and,
// with --log, one JSON object per line for tests to read. Safe to use from several threads.

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "tools/recorder/request_reader.h"

namespace orvix::recorder {

struct LogField {
  std::string key;
  std::string value;
  bool quoted = false;  // a text (quoted in both forms) rather than a number
};

// The decoded fields of a request: the group of a live start, the date and time of a
// search, and so on; "body_length" when the body does not have the request's size.
std::vector<LogField> DescribeRequest(const ReceivedRequest& request);

class RequestLog {
 public:
  RequestLog(bool quiet, const std::string& jsonPath);
  ~RequestLog();
  RequestLog(const RequestLog&) = delete;
  RequestLog& operator=(const RequestLog&) = delete;

  bool ok() const { return jsonPath_.empty() || json_ != nullptr; }

  void Request(const ReceivedRequest& request);
  // Events of the recorder itself (client connected, refused, faults), same two forms.
  void Event(const std::string& name, const std::vector<LogField>& fields = {});

 private:
  void Write(const std::string& kind, const std::string& name, const std::vector<LogField>& fields);

  bool quiet_;
  std::string jsonPath_;
  std::FILE* json_ = nullptr;
  // The clients' threads log side by side: each line is written whole under this lock.
  std::mutex writing_;
};

std::string JsonEscape(const std::string& text);

}  // namespace orvix::recorder
