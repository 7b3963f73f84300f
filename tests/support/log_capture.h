#pragma once
// Test helper: keeps what one logging category says while the object lives, with the
// category's warnings switched on for that time (through the filter rules, which it clears
// again at the end), so a test can count how often an error was told. Messages may come from
// any thread. One capture at a time.

#include <QLoggingCategory>
#include <QString>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace orvix::test {

class LogCapture {
 public:
  explicit LogCapture(const QLoggingCategory& category) : name_(category.categoryName()) {
    QLoggingCategory::setFilterRules(QString::fromStdString(name_ + ".warning=true"));
    Current() = this;
    previous_ = qInstallMessageHandler(&Handle);
  }
  ~LogCapture() {
    qInstallMessageHandler(previous_);
    Current() = nullptr;
    QLoggingCategory::setFilterRules(QString());
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> Lines() const {
    std::lock_guard guard(lock_);
    return lines_;
  }
  // How many lines contain `text`.
  size_t Count(const std::string& text) const {
    std::lock_guard guard(lock_);
    return static_cast<size_t>(std::count_if(lines_.begin(), lines_.end(), [&](const std::string& line) {
      return line.find(text) != std::string::npos;
    }));
  }

 private:
  static std::atomic<LogCapture*>& Current() {
    static std::atomic<LogCapture*> current{nullptr};
    return current;
  }
  // Other categories' messages go on to the handler that was there before.
  static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    LogCapture* self = Current().load();
    if (!self) return;
    if (!context.category || self->name_ != context.category) {
      if (self->previous_) self->previous_(type, context, message);
      return;
    }
    std::lock_guard guard(self->lock_);
    self->lines_.push_back(message.toStdString());
  }

  const std::string name_;
  QtMessageHandler previous_ = nullptr;
  mutable std::mutex lock_;
  std::vector<std::string> lines_;
};

}  // namespace orvix::test
