/*
 * Retries a failed link with growing waits. Each failure the connection reports schedules a new
 * connect after 1, 2, 4, 8 or 16 s, then kLongestWait, and each wait is spread by up to 20% either
 * way at random. A timer ticks at options_.tick, keeps the status text counting down whole
 * seconds, and calls Connect once the due time has passed. The first failure asks the keeper to
 * save state, which is restored when a retry's login chain completes. A refused login, Cancel or
 * turning reconnect off ends the retries and resets the count.
 */
#include "link/reconnector.h"

#include <algorithm>
#include <cstdio>

#include "link/link_log.h"
#include "link/status_texts.h"

namespace orvix {

Reconnector::Reconnector(Connection& connection, ViewOperations& view, const Options& options)
    : connection_(connection), view_(view), options_(options), engine_(std::random_device{}()) {
  QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
  Connection::LinkEvents events;
  events.ready = [this] { OnLoginChainDone(); };
  events.failed = [this](const std::string& cause) { OnLinkFailed(cause); };
  events.loginRefused = [this] { OnLoginRefused(); };
  connection_.AddLinkEvents(std::move(events));
}

// Cancel runs while retries may still be pending; once disabled, OnLinkFailed ignores later
// failures.
void Reconnector::SetEnabled(bool enabled) {
  if (!enabled) Cancel("reconnect turned off");
  options_.enabled = enabled;
}

// Retry 1 waits 1 s, 2 waits 2 s and 5 waits 16 s; beyond 5 the wait is kLongestWait, and 0 or
// less waits nothing.
std::chrono::milliseconds Reconnector::BackOff(int retry) {
  if (retry < 1) return std::chrono::milliseconds(0);
  if (retry > 5) return kLongestWait;
  return std::chrono::seconds(1LL << (retry - 1));
}

// Scales by 0.8 to 1.2: 4000 ms with random 0.25 gives 4000 × 0.9 = 3600 ms. Out-of-range randoms
// are clamped.
std::chrono::milliseconds Reconnector::Spread(std::chrono::milliseconds wait, double random) {
  const double factor = 0.8 + 0.4 * std::clamp(random, 0.0, 1.0);
  return std::chrono::milliseconds(static_cast<long long>(static_cast<double>(wait.count()) * factor + 0.5));
}

double Reconnector::Random() {
  if (options_.random) return options_.random();
  return std::uniform_real_distribution<double>(0.0, 1.0)(engine_);
}

void Reconnector::OnLinkFailed(const std::string& cause) {
  if (!options_.enabled) return;
  // The first failure saves what the operator had; a failed retry keeps that.
  if (retry_ == 0 && keeper_.keep) keeper_.keep();
  ++retry_;
  const std::chrono::milliseconds wait = Spread(BackOff(retry_), Random());
  qCInfo(lcLink).nospace() << "link failed (" << cause.c_str() << "); retry " << retry_ << " in " << wait.count()
                           << " ms";
  waiting_ = true;
  due_ = Now() + wait;
  shownSeconds_ = -1;
  ShowCountdown();
  timer_.start(options_.tick);
}

// The timer keeps firing after the connect starts; with waiting_ false those ticks do nothing
// until the next failure or Stop.
void Reconnector::Tick() {
  if (!waiting_) return;
  if (Now() < due_) {
    ShowCountdown();
    return;
  }
  waiting_ = false;
  qCInfo(lcLink) << "retry" << retry_ << ": connecting";
  connection_.Connect();
}

void Reconnector::ShowCountdown() {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due_ - Now());
  // Counts whole seconds down to 1, never to 0: at 0 the retry is made.
  const long long seconds = std::max<long long>(1, (left.count() + 999) / 1000);
  // For example, 2300 ms left shows 3. The text is set only when the whole second changes, though
  // ticks may come more often.
  if (seconds == shownSeconds_) return;
  shownSeconds_ = seconds;
  char text[48];
  std::snprintf(text, sizeof text, status::kReconnectingInFormat, seconds);
  view_.SetStatusText(text);
}

// Ignored when no retry is under way, or while still counting down to one.
void Reconnector::OnLoginChainDone() {
  if (retry_ == 0 || waiting_) return;
  qCInfo(lcLink) << "reconnected on retry" << retry_;
  Stop();
  if (keeper_.restore) keeper_.restore();
}

void Reconnector::OnLoginRefused() {
  if (retry_ == 0) return;
  qCInfo(lcLink) << "the recorder refused the login on retry" << retry_ << ": no more retries";
  Stop();
}

void Reconnector::Cancel(const char* why) {
  if (retry_ == 0) return;
  qCInfo(lcLink) << "retries cancelled:" << why;
  Stop();
}

void Reconnector::Stop() {
  timer_.stop();
  retry_ = 0;
  waiting_ = false;
  shownSeconds_ = -1;
}

}  // namespace orvix
