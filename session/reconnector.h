#pragma once
// Reconnector: tries the link again after it failed without the operator asking (the
// recorder closed it, the connection could not be made or timed out, the recorder stopped
// taking requests, the stream could not be framed). Off unless turned on.
//
// Retry n waits 1, 2, 4, 8, 16 s, then 30 s for every later one, each stretched or shortened
// by up to a fifth at random so that many viewers of one recorder do not come back at the
// same instant. While it waits the countdown is told in whole seconds ("RECONNECTING IN 8 S"
// on the form); the retry itself is the recorder control's Connect with the fields of the
// last Connect (the password stays in memory only). A refused login stops the retries and is
// shown as always; Cancel (the operator's Disconnect, Exit, Connect or an edited address)
// stops them at once.
//
// Window thread only: the control's calls and the tick timer run there. The clock and the
// random source are given, so tests step the back-off by hand.

#include <chrono>
#include <functional>
#include <optional>
#include <random>
#include <string>

#include <QTimer>

namespace orvix {

class Reconnector {
 public:
  using Clock = std::chrono::steady_clock;
  struct Options {
    bool enabled = false;
    // None: the steady clock.
    std::function<Clock::time_point()> clock;
    // Uniform in [0, 1); none: an engine seeded from the system.
    std::function<double()> random;
    // How often the countdown and the due retry are looked at.
    std::chrono::milliseconds tick{200};
  };
  // What the owner does for it: the retry, and the countdown in whole seconds.
  struct Hooks {
    std::function<void()> retry;
    std::function<void(long long seconds)> countdown;
  };
  // A view's part: what to save when the link first fails, and how to give it back once a
  // retry has logged in.
  struct Keeper {
    std::function<void()> keep;
    std::function<void()> restore;
  };

  static constexpr std::chrono::seconds kLongestWait{30};

  Reconnector(const Options& options, Hooks hooks);

  void SetEnabled(bool enabled);
  bool enabled() const { return options_.enabled; }
  // The operator took over: no retry waits or runs any more. `why` for the log.
  void Cancel(const char* why);

  // The link failed without the operator asking (and the reset is over): the next retry waits.
  void OnLinkFailed(const std::string& cause);
  // A login chain is through. True when it was a retry's: the retries are over and what the
  // owner kept is to be given back.
  bool OnLoginChainDone();
  void OnLoginRefused();

  // A retry waits, or one is under way.
  bool IsRetrying() const { return retry_ > 0; }
  // The retry waiting or under way (1 for the first); 0 when none.
  int retry() const { return retry_; }
  // When the waiting retry is due; none while no retry waits.
  std::optional<Clock::time_point> dueAt() const { return waiting_ ? std::optional(due_) : std::nullopt; }

  // The wait before retry n (1 for the first), without its spread.
  static std::chrono::milliseconds BackOff(int retry);
  // The wait with its spread for a `random` in [0, 1): from 80 % to 120 % of the wait.
  static std::chrono::milliseconds Spread(std::chrono::milliseconds wait, double random);

  // One look: the countdown, or the retry once it is due (the timer's work).
  void Tick();

 private:
  void ShowCountdown();
  void Stop();
  Clock::time_point Now() const { return options_.clock ? options_.clock() : Clock::now(); }
  double Random();

  Options options_;
  Hooks hooks_;
  QTimer timer_;
  std::mt19937 engine_;
  int retry_ = 0;
  bool waiting_ = false;  // the retry's time has not come yet
  Clock::time_point due_{};
  long long shownSeconds_ = -1;  // the countdown's number last told
};

}  // namespace orvix
