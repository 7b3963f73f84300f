/*
 * Runs one session's event loop on its own thread until the stop flag is set, poll fails or the
 * session asks to close. Each pass polls the wake pipe and the client socket with a timeout taken
 * from the session's next due time, hands readable bytes to OnReadable, then calls OnTimer. On
 * leaving, it logs the close, shuts the socket down and then sets finished with release order.
 */
#include "tools/recorder/session_runner.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace orvix::recorder {
namespace {

// The loop wakes at least this often, to grow the recording and see the stop flag.
constexpr int kMaxPollMs = 200;

}  // namespace

SessionRunner::SessionRunner(std::unique_ptr<Session> session, RequestLog& log, int wakeFd,
                             const std::atomic<bool>& stop)
    : session_(std::move(session)), log_(log), wakeFd_(wakeFd), stop_(stop) {
  thread_ = std::thread([this] { Run(); });
}

SessionRunner::~SessionRunner() {
  if (thread_.joinable()) thread_.join();
}

bool SessionRunner::Leaving() const {
  if (finished()) return true;
  pollfd p{session_->fd(), POLLRDHUP, 0};
  // A zero timeout makes this a check that does not block; POLLRDHUP reports the client's hang-up
  // before the session has read the end of the stream.
  return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR));
}

void SessionRunner::Run() {
  while (!stop_.load(std::memory_order_relaxed)) {
    pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {session_->fd(), POLLIN, 0}};
    int timeout = kMaxPollMs;
    if (const auto due = session_->NextDue()) {
      const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(*due - Clock::now()).count();
      // Example: a due time 37 ms ahead gives 37, one already past gives 0 so poll returns at
      // once, and one 900 ms ahead is capped at 200.
      timeout = static_cast<int>(std::clamp<int64_t>(wait, 0, kMaxPollMs));
    }
    const int r = ::poll(fds, 2, timeout);
    if (r < 0 && errno != EINTR) {
      log_.Event("poll_failed", {{"error", std::strerror(errno), true}});
      break;
    }
    if (stop_.load(std::memory_order_relaxed)) break;
    if (r > 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) && !session_->OnReadable()) break;
    // OnTimer runs on every pass, including after a timeout or a wake with no bytes.
    if (!session_->OnTimer()) break;
  }
  log_.Event("client_closed", {});
  ::shutdown(session_->fd(), SHUT_RDWR);
  finished_.store(true, std::memory_order_release);
}

}  // namespace orvix::recorder
