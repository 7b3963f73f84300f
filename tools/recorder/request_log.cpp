/*
 * Logs each received request and named events, as readable lines on stderr unless quiet and as one
 * JSON object per line in a file when a path is given. Request puts the message id first, then the
 * fields DescribeRequest decodes, and hands them to Write; the `quoted` flag of each LogField
 * makes its value a string or a bare number in both outputs. The mutex is taken only around each
 * output call, so lines from several serving threads do not mix.
 */
#include "tools/recorder/request_log.h"

#include <chrono>
#include <cstdio>

#include "wire/message_ids.h"
#include "wire/requests.h"

namespace orvix::recorder {
namespace {

LogField Number(const std::string& key, uint64_t v) { return {key, std::to_string(v), false}; }
LogField Text(const std::string& key, const std::string& v) { return {key, v, true}; }

std::string Hex(uint32_t v) {
  char s[16];
  std::snprintf(s, sizeof s, "0x%08X", v);
  return s;
}

std::string DateText(uint32_t date, uint32_t time) {
  char s[40];
  std::snprintf(s, sizeof s, "%04u-%02u-%02u %02u:%02u:%02u", date >> 16, (date >> 8) & 0xFF, date & 0xFF,
                time >> 24, (time >> 16) & 0xFF, (time >> 8) & 0xFF);
  return s;
}

}  // namespace

std::string JsonEscape(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
      char e[8];
      std::snprintf(e, sizeof e, "\\u%04x", c);
      out += e;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::vector<LogField> DescribeRequest(const ReceivedRequest& r) {
  const uint8_t* b = r.body.data();
  const size_t n = r.body.size();
  std::vector<LogField> f;
  const int expected = RequestBodySize(r.header.messageId);
  // A body whose size is unknown for its id or differs from it is logged by length alone, so the
  // parsers below only ever see bodies of the expected size.
  if (expected < 0 || static_cast<size_t>(expected) != n) {
    f.push_back(Number("body_length", n));
    return f;
  }
  switch (r.header.messageId) {
    case REQ_LOGIN: {
      LoginFields login;
      ParseLoginRequest(b, n, login);
      f.push_back(Text("user", login.id));
      // Only the password's length is logged, never its text.
      f.push_back(Number("password_length", login.password.size()));
      break;
    }
    case REQ_LIVE_START:
    case REQ_PLAY_CHANNEL: {
      int group = -1;
      if (r.header.messageId == REQ_LIVE_START) ParseLiveStartRequest(b, n, group);
      else ParsePlayChannelRequest(b, n, group);
      f.push_back({"group", std::to_string(group), false});
      break;
    }
    case REQ_PLAY_START: {
      PlayStartFields p;
      ParsePlayStartRequest(b, n, p);
      f.push_back(Text("at", DateText(p.found.date, p.found.time)));
      f.push_back(Text("echo", Hex(p.found.echoA) + " " + Hex(p.found.echoB)));
      f.push_back({"group", std::to_string(p.group), false});
      break;
    }
    case REQ_SEARCH_TIME: {
      uint32_t date = 0, time = 0;
      ParseSearchTimeRequest(b, n, date, time);
      f.push_back(Text("at", DateText(date, time)));
      break;
    }
    case REQ_DEBUG_MODE: {
      uint32_t mode = 0;
      ParseDebugModeRequest(b, n, mode);
      f.push_back(Number("mode", mode));
      break;
    }
    case ACK: {
      uint16_t acked = 0;
      ParseAckRequest(b, n, acked);
      f.push_back(Number("acked", acked));
      break;
    }
    default:
      break;
  }
  return f;
}

RequestLog::RequestLog(bool quiet, const std::string& jsonPath) : quiet_(quiet), jsonPath_(jsonPath) {
  // If the file cannot be opened, json_ stays null and the JSON output is skipped.
  if (!jsonPath_.empty()) json_ = std::fopen(jsonPath_.c_str(), "w");
}

RequestLog::~RequestLog() {
  if (json_) std::fclose(json_);
}

void RequestLog::Request(const ReceivedRequest& request) {
  std::vector<LogField> fields{Number("id", request.header.messageId)};
  for (auto& f : DescribeRequest(request)) fields.push_back(std::move(f));
  Write("request", MessageName(request.header.messageId), fields);
}

void RequestLog::Event(const std::string& name, const std::vector<LogField>& fields) {
  Write("event", name, fields);
}

void RequestLog::Write(const std::string& kind, const std::string& name, const std::vector<LogField>& fields) {
  if (!quiet_) {
    // Appended piece by piece, as the JSON line below: chains of temporaries trip a false
    // overlap (-Wrestrict) warning.
    std::string line = "orvix-recorder: ";
    if (kind == "request") line += "<- ";
    line += name;
    for (const auto& f : fields) {
      line += ' ';
      line += f.key;
      line += '=';
      if (f.quoted) line += '"';
      line += f.value;
      if (f.quoted) line += '"';
    }
    std::lock_guard guard(writing_);
    std::fprintf(stderr, "%s\n", line.c_str());
  }
  if (json_) {
    // Each JSON line is stamped with the machine's clock, milliseconds since 1970.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    std::string line = "{\"t_ms\":";
    line += std::to_string(ms);
    line += ",\"kind\":\"";
    line += kind;
    line += "\",\"name\":\"";
    line += JsonEscape(name);
    line += '"';
    for (const auto& f : fields) {
      line += ",\"";
      line += JsonEscape(f.key);
      line += "\":";
      if (f.quoted) {
        line += '"';
        line += JsonEscape(f.value);
        line += '"';
      } else {
        // Unquoted values are written bare, so they must already be valid JSON numbers, as Number
        // and the group fields give.
        line += f.value;
      }
    }
    line += "}\n";
    std::lock_guard guard(writing_);
    std::fputs(line.c_str(), json_);
    // Flushed after each line, so the file is complete up to the last event even if the process
    // stops.
    std::fflush(json_);
  }
}

}  // namespace orvix::recorder
