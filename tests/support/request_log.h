#pragma once
// The recorder simulator's request log read back: each line a request the recorder took
// (decoded) or an event of its own (a client connected or closed), to see exactly which
// requests a client put on the wire and in which order.

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "link/request_sender.h"
#include "tools/headless/event_pump.h"
#include "wire/byte_order.h"
#include "wire/packet_header.h"
#include "wire/requests.h"

namespace orvix::test {

struct LogLine {
  bool request = false;  // else an event of the recorder
  // A request as "NAME key=value ...", its decoded fields sorted by key (the time stamp and
  // the echo words of a play start left out); an event by its name alone.
  std::string text;
};

inline std::vector<LogLine> ReadRequestLog(const QString& path) {
  std::vector<LogLine> lines;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return lines;
  for (const QByteArray& raw : file.readAll().split('\n')) {
    const QJsonObject o = QJsonDocument::fromJson(raw).object();
    if (o.isEmpty()) continue;  // a line still being written
    LogLine line;
    line.request = o.value("kind").toString() == "request";
    line.text = o.value("name").toString().toStdString();
    if (line.request) {
      for (const QString& key : o.keys()) {
        if (key == "t_ms" || key == "kind" || key == "name" || key == "id" || key == "echo") continue;
        const QJsonValue v = o.value(key);
        // Appended piece by piece: one chain of temporaries trips a false overlap warning.
        line.text += ' ';
        line.text += key.toStdString();
        line.text += '=';
        line.text += v.isString() ? v.toString().toStdString() : std::to_string(v.toInteger());
      }
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

// The index of the first line whose text is `text`, at or after `from`, or -1.
inline long FindLine(const std::vector<LogLine>& lines, const std::string& text, long from = 0) {
  for (long i = from; i < static_cast<long>(lines.size()); ++i) {
    if (lines[static_cast<size_t>(i)].text == text) return i;
  }
  return -1;
}

inline long CountLines(const std::vector<LogLine>& lines, const std::string& text) {
  long n = 0;
  for (const LogLine& l : lines) n += l.text == text;
  return n;
}

// Cuts a client's requests out of the log between two fences: debug-mode requests carrying a
// number of the test's own (from 1001 up, far from the real modes 1 and 2), which the recorder
// takes without answering, sent through the same outgoing queue as the client's own requests.
class RequestLogCutter {
 public:
  using Texts = std::vector<std::string>;
  // The decode thread's go-ahead at a key frame of playback, as the recorder logs it: it comes
  // from the stream, not from the command that started playback.
  static constexpr const char* kGoAheadText = "ACK acked=198";

  RequestLogCutter(QString path, RequestSender& sender) : path_(std::move(path)), sender_(sender) {}

  std::vector<LogLine> Log() const { return ReadRequestLog(path_); }

  // Sends the next fence and waits until the recorder has logged it. Returns its line, or -1
  // when it never came.
  long Fence() {
    const uint32_t number = ++fences_;
    Request fence = BuildDebugModeRequest(true);
    WriteU32LE(fence.bytes.data() + kPacketHeaderSize, number);
    sender_.Send(fence);
    const std::string text = "REQ_DEBUG_MODE mode=" + std::to_string(number);
    long at = -1;
    PumpUntil([&] { return (at = FindLine(Log(), text)) >= 0; }, std::chrono::milliseconds(10000));
    return at;
  }

  // The requests that `command` put on the wire between a fence before it and one after it;
  // keep-alives left out (their timer is the recorder link's own).
  Texts RequestsOf(const std::function<void()>& command) {
    const long start = Fence();
    command();
    const long end = Fence();
    if (start < 0 || end < 0) return {"(a fence never arrived)"};
    return RequestsBetween(start + 1, end);
  }

  Texts RequestsBetween(long from, long to) const {
    const std::vector<LogLine> lines = Log();
    Texts texts;
    for (long i = from; i < to && i < static_cast<long>(lines.size()); ++i) {
      const LogLine& l = lines[static_cast<size_t>(i)];
      if (l.request && l.text != "REQ_KEEP_ALIVE") texts.push_back(l.text);
    }
    return texts;
  }

 private:
  QString path_;
  RequestSender& sender_;
  uint32_t fences_ = 1000;
};

}  // namespace orvix::test
