/*
 * Converts between seconds since 1970 and the wire's packed date and time, parses typed moments
 * and keeps the recorder's own clock. Packing and unpacking go through a count of days since 1970
 * and civil-date arithmetic; ParseMoment packs the typed fields and unpacks them again, so
 * UnpackSeconds holds the one set of range checks. RecorderWallClock either follows the machine's
 * clock plus an offset fixed when it is made, or, with a drift, scales the steady clock's elapsed
 * time from its origin.
 */
#include "tools/recorder/recorder_time.h"

#include <chrono>
#include <cstdio>

#include "wire/packed_date_time.h"

namespace orvix::recorder {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March so the leap day falls at a year's end; eras are 400-year blocks,
  // floored for negative years. Example, 1970-01-01: y 1969, era 4, yoe 369, doy 306, doe 135080,
  // and 4 * 146097 + 135080 - 719468 = 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  // The inverse of DaysFromCivil: 719468 moves day 0 to 0000-03-01, the start of a March-based
  // era.
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<int64_t>(yoe) + era * 400 + (m <= 2);
}

unsigned DaysInMonth(int64_t y, unsigned m) {
  static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : kDays[m - 1];
}

}  // namespace

PackedMoment PackSeconds(int64_t seconds) {
  // Floor division, so a negative moment falls on the day before with a non-negative rest: -1
  // gives day -1 and rest 86399, that is 1969-12-31 23:59:59.
  const int64_t days = (seconds >= 0 ? seconds : seconds - 86399) / 86400;
  const int64_t rest = seconds - days * 86400;
  int64_t y = 0;
  unsigned m = 0, d = 0;
  CivilFromDays(days, y, m, d);
  PackedMoment p;
  p.date = PackDate(static_cast<uint32_t>(y), m, d);
  p.time = PackTime(static_cast<uint32_t>(rest / 3600), static_cast<uint32_t>(rest / 60 % 60),
                    static_cast<uint32_t>(rest % 60));
  return p;
}

std::optional<int64_t> UnpackSeconds(uint32_t packedDate, uint32_t packedTime) {
  // The year sits in the top 16 bits, then the month and the day bytes; the time holds hour,
  // minute and second in its top three bytes, and its lowest byte is ignored.
  const int64_t y = packedDate >> 16;
  const unsigned m = (packedDate >> 8) & 0xFF;
  const unsigned d = packedDate & 0xFF;
  const unsigned hh = packedTime >> 24;
  const unsigned mm = (packedTime >> 16) & 0xFF;
  const unsigned ss = (packedTime >> 8) & 0xFF;
  if (y < 1970 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m) || hh > 23 || mm > 59 || ss > 59) {
    return std::nullopt;
  }
  return DaysFromCivil(y, m, d) * 86400 + hh * 3600 + mm * 60 + ss;
}

std::optional<int64_t> ParseMoment(const std::string& text) {
  unsigned y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
  char separator = 0;
  int consumed = 0;
  // %n counts the characters read, and that count must equal the whole text, so anything trailing
  // is refused; the field widths cap the number of digits.
  if (std::sscanf(text.c_str(), "%4u-%2u-%2u%c%2u:%2u:%2u%n", &y, &mo, &d, &separator, &h, &mi, &se, &consumed) != 7 ||
      static_cast<size_t>(consumed) != text.size() || (separator != 'T' && separator != ' ')) {
    return std::nullopt;
  }
  if (mo > 255 || d > 255 || h > 255 || mi > 255 || se > 255) return std::nullopt;
  // Going through the packed form reuses UnpackSeconds' checks, so a moment such as 31 April or
  // 1969 comes back empty.
  return UnpackSeconds(PackDate(y, mo, d), PackTime(h, mi, se));
}

RecorderWallClock::RecorderWallClock(std::optional<int64_t> start, double driftPpm)
    : offset_(start ? *start - NowSeconds() : 0), driftPpm_(driftPpm), origin_(std::chrono::steady_clock::now()) {
  const auto wall = std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
  originNanos_ = start ? *start * 1000000000LL : wall;
}

int64_t RecorderWallClock::Now() const {
  // Without a drift the clock steps exactly with the machine's seconds, as it always has.
  if (driftPpm_ == 0.0) return NowSeconds() + offset_;
  const int64_t millis = NowMillis();
  // Rounds toward minus infinity, so -1500 ms is second -2, not -1.
  return millis >= 0 ? millis / 1000 : -((-millis + 999) / 1000);
}

int64_t RecorderWallClock::NowMillis() const {
  if (driftPpm_ == 0.0) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
               .count() +
           offset_ * 1000;
  }
  // Elapsed steady time is multiplied by 1 + ppm * 1e-6 in long double. Example: at +100 ppm, one
  // hour (3.6e12 ns) becomes 3.60036e12 ns, 360 ms ahead.
  const auto elapsed = std::chrono::steady_clock::now() - origin_;
  const long double drifted =
      static_cast<long double>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()) *
      (1.0L + static_cast<long double>(driftPpm_) * 1e-6L);
  const int64_t nanos = originNanos_ + static_cast<int64_t>(drifted);
  return nanos >= 0 ? nanos / 1000000LL : -((-nanos + 999999LL) / 1000000LL);
}

std::chrono::nanoseconds RecorderWallClock::MachineSpan(std::chrono::nanoseconds recorderSpan) const {
  if (driftPpm_ == 0.0) return recorderSpan;
  // Divides by the same factor: at +100 ppm one recorder second lasts about 999,900,010 machine
  // nanoseconds.
  return std::chrono::nanoseconds(static_cast<int64_t>(static_cast<long double>(recorderSpan.count()) /
                                                       (1.0L + static_cast<long double>(driftPpm_) * 1e-6L)));
}

int64_t NowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace orvix::recorder
