/*
 * Counts failed links into numbered retries. Each failure sets a due time from the back-off and
 * its spread, and starts a tick timer that tells the countdown until then and then calls the retry
 * hook. A login chain that a retry finishes, a login refused during retries, or Cancel sets the
 * count back to zero, so the next failure starts again from the first wait.
 */
#include "session/reconnector.h"

#include <algorithm>

#include "session/session_log.h"

namespace orvix {

Reconnector::Reconnector(const Options& options, Hooks hooks)
    : options_(options), hooks_(std::move(hooks)), engine_(std::random_device{}()) {
  QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
}

void Reconnector::SetEnabled(bool enabled) {
  if (!enabled) Cancel("reconnect turned off");
  options_.enabled = enabled;
}

std::chrono::milliseconds Reconnector::BackOff(int retry) {
  if (retry < 1) return std::chrono::milliseconds(0);
  // Retry 3 waits 1 << 2 = 4 s; retry 6 and every later one waits kLongestWait.
  if (retry > 5) return kLongestWait;
  return std::chrono::seconds(1LL << (retry - 1));
}

std::chrono::milliseconds Reconnector::Spread(std::chrono::milliseconds wait, double random) {
  // A random of 0.5 gives a factor of 1.0, so 4000 ms stays 4000 ms; 0 gives 3200 ms.
  const double factor = 0.8 + 0.4 * std::clamp(random, 0.0, 1.0);
  return std::chrono::milliseconds(static_cast<long long>(static_cast<double>(wait.count()) * factor + 0.5));
}

double Reconnector::Random() {
  if (options_.random) return options_.random();
  return std::uniform_real_distribution<double>(0.0, 1.0)(engine_);
}

void Reconnector::OnLinkFailed(const std::string& cause) {
  if (!options_.enabled) return;
  ++retry_;
  const std::chrono::milliseconds wait = Spread(BackOff(retry_), Random());
  qCInfo(lcSession).nospace() << "link failed (" << cause.c_str() << "); retry " << retry_ << " in " << wait.count()
                           << " ms";
  waiting_ = true;
  due_ = Now() + wait;
  // Cleared so that the new wait's first number is always told.
  shownSeconds_ = -1;
  ShowCountdown();
  timer_.start(options_.tick);
}

void Reconnector::Tick() {
  if (!waiting_) return;
  if (Now() < due_) {
    ShowCountdown();
    return;
  }
  waiting_ = false;
  qCInfo(lcSession) << "retry" << retry_ << ": connecting";
  if (hooks_.retry) hooks_.retry();
}

void Reconnector::ShowCountdown() {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due_ - Now());
  // Counts whole seconds down to 1, never to 0: at 0 the retry is made.
  const long long seconds = std::max<long long>(1, (left.count() + 999) / 1000);
  if (seconds == shownSeconds_) return;
  shownSeconds_ = seconds;
  if (hooks_.countdown) hooks_.countdown(seconds);
}

bool Reconnector::OnLoginChainDone() {
  // False when no retry ran or one is still waiting, so the operator's own login has nothing given
  // back.
  if (retry_ == 0 || waiting_) return false;
  qCInfo(lcSession) << "reconnected on retry" << retry_;
  Stop();
  return true;
}

void Reconnector::OnLoginRefused() {
  if (retry_ == 0) return;
  qCInfo(lcSession) << "the recorder refused the login on retry" << retry_ << ": no more retries";
  Stop();
}

void Reconnector::Cancel(const char* why) {
  if (retry_ == 0) return;
  qCInfo(lcSession) << "retries cancelled:" << why;
  Stop();
}

void Reconnector::Stop() {
  timer_.stop();
  retry_ = 0;
  waiting_ = false;
  shownSeconds_ = -1;
}

}  // namespace orvix
