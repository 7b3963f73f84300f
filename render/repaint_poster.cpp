#include "render/repaint_poster.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <cstddef>
#include <new>
#include <utility>

namespace orvix {
namespace {

// The repaint request. Qt deletes a posted event once it is delivered, so the request cannot
// be one object posted again; instead its memory comes from a few fixed cells, which is enough
// because each display has at most one request waiting. More displays than cells fall back to
// the heap.
class RepaintEvent final : public QEvent {
 public:
  RepaintEvent() : QEvent(Kind()) {}
  static QEvent::Type Kind() {
    static const auto kind = static_cast<QEvent::Type>(QEvent::registerEventType());
    return kind;
  }
  static void* operator new(std::size_t size);
  static void operator delete(void* p) noexcept;
};

constexpr size_t kRepaintCells = 8;
struct alignas(std::max_align_t) RepaintCell {
  unsigned char bytes[sizeof(RepaintEvent)];
};
RepaintCell gRepaintCells[kRepaintCells];
std::atomic<bool> gRepaintCellUsed[kRepaintCells];

void* RepaintEvent::operator new(std::size_t size) {
  if (size <= sizeof(RepaintCell)) {
    for (size_t i = 0; i < kRepaintCells; ++i) {
      if (!gRepaintCellUsed[i].exchange(true, std::memory_order_acquire)) {
        return gRepaintCells[i].bytes;
      }
    }
  }
  return ::operator new(size);
}

void RepaintEvent::operator delete(void* p) noexcept {
  const auto* cell = static_cast<const unsigned char*>(p);
  const auto* first = reinterpret_cast<const unsigned char*>(gRepaintCells);
  if (cell >= first && cell < first + sizeof gRepaintCells) {
    const auto i = static_cast<size_t>(cell - first) / sizeof(RepaintCell);
    gRepaintCellUsed[i].store(false, std::memory_order_release);
    return;
  }
  ::operator delete(p);
}

}  // namespace

class RepaintPoster::Target : public QObject {
 public:
  explicit Target(RepaintPoster& poster) : poster_(poster) {}
  bool event(QEvent* event) override {
    if (event->type() != RepaintEvent::Kind()) return QObject::event(event);
    poster_.Delivered();
    return true;
  }

 private:
  RepaintPoster& poster_;
};

RepaintPoster::RepaintPoster(std::function<void()> repaint)
    : repaint_(std::move(repaint)), target_(std::make_unique<Target>(*this)) {}

// A request still waiting goes with the target: Qt drops the events posted to an object it
// destroys.
RepaintPoster::~RepaintPoster() = default;

void RepaintPoster::Request() {
  // One waiting request covers every drawing made before it is delivered.
  if (pending_.exchange(true, std::memory_order_acq_rel)) return;
  QCoreApplication::postEvent(target_.get(), new RepaintEvent);
}

void RepaintPoster::Delivered() {
  pending_.store(false, std::memory_order_release);
  if (repaint_) repaint_();
}

}  // namespace orvix
