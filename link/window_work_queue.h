#pragma once
// Work that a worker thread hands to the window thread, run there in the order it was posted.
//
// The work travels in this object's own locked queue, not inside Qt's event, and the event
// that announces it is made and posted under the same lock. The window thread takes the lock before it
// looks at the event or the work, so the hand-over is ordered by a lock that ThreadSanitizer
// sees; Qt's own queue is ordered by locks inside Qt, which it cannot see when Qt is not built
// for it. Post may be called from any thread; the work runs on the thread that owns this
// object. Work still queued when the object goes is dropped.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <deque>
#include <functional>
#include <mutex>
#include <utility>

namespace orvix {

class WindowWorkQueue : public QObject {
 public:
  void Post(std::function<void()> work) {
    // Posted under the lock as well: two threads posting through one queue at once are
    // ordered by a lock ThreadSanitizer sees, not only by Qt's own.
    std::lock_guard guard(lock_);
    queue_.push_back(std::move(work));
    QCoreApplication::postEvent(this, new QEvent(EventType()));
  }

 protected:
  bool event(QEvent* e) override {
    std::function<void()> work;
    bool ours = false;
    {
      std::lock_guard guard(lock_);
      ours = e->type() == EventType();
      if (ours && !queue_.empty()) {
        work = std::move(queue_.front());
        queue_.pop_front();
      }
    }
    if (!ours) return QObject::event(e);
    if (work) work();
    return true;
  }

 private:
  static QEvent::Type EventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
  }

  std::mutex lock_;
  std::deque<std::function<void()>> queue_;
};

}  // namespace orvix
