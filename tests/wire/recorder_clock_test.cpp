/*
 * Tests how RecorderClock turns recorder time into the time shown to the operator and back, using
 * daylight-saving rules in the five-byte form recorders send. It also tests the calendar helpers
 * the conversions rest on. Each clock case builds a fresh clock, loads a Zone through Apply,
 * converts one record and compares only the formatted date and time, plus the weekday where given.
 * The cases expect shown time to equal recorder time plus the zone offset, plus the shift inside
 * the daylight period. The later tests cover rule checking and ordering, NthWeekday, tick
 * arithmetic with its carries and status values, and the seconds-since-1970 fields.
 */
#include "wire/recorder_clock.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "wire/calendar.h"

namespace orvix {
namespace {

// Day of week and milliseconds stay zero from the value-initialisation, so only the six given
// fields are set.
DateTimeRecord At(int y, int mo, int d, int h, int mi, int s = 0) {
  DateTimeRecord r{};
  r.year = uint16_t(y), r.month = uint16_t(mo), r.day = uint16_t(d);
  r.hour = uint16_t(h), r.minute = uint16_t(mi), r.second = uint16_t(s);
  return r;
}

// Leaves out dayOfWeek and milliseconds, so a comparison of texts ignores them. Forty bytes hold
// even six 0xFFFF fields, which take 35 characters and the NUL.
std::string Text(const DateTimeRecord& r) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", r.year, r.month, r.day, r.hour, r.minute, r.second);
  return buf;
}

// zoneOffset and shift are in minutes east of recorder time: New York -300 is five hours behind,
// and the fixed zone's 210 is three and a half hours ahead.
struct Zone {
  const char* name;
  int32_t zoneOffset;
  DstRuleBytes start, end;
  int8_t shift;
};

// Rules as recorders send them: month, week (5 = last, 0 = fixed date), weekday, day, hour.
const Zone kUsHandbook{"2009 handbook rule", 0, {3, 2, 0, 0, 2}, {11, 1, 0, 0, 2}, 60};
// New York uses the same rule bytes as the handbook rule and differs only in its offset, so the
// two must change at different recorder hours.
const Zone kNewYork{"New York", -300, {3, 2, 0, 0, 2}, {11, 1, 0, 0, 2}, 60};
// Week 5 selects the last Sunday: the period starts on the last Sunday in March at 02:00 and ends
// on the last Sunday in October at 03:00. By the expected times, the start hour is read in
// standard time and the end hour in daylight time.
const Zone kBerlin{"Berlin", 60, {3, 5, 0, 0, 2}, {10, 5, 0, 0, 3}, 60};
// The start month comes after the end month, so the daylight period runs across the new year:
// October to December and January to April.
const Zone kSydney{"Sydney", 600, {10, 1, 0, 0, 2}, {4, 1, 0, 0, 3}, 60};
// Fixed dates: 1 April 02:00 to 1 October 02:00; the week and weekday bytes of both rules
// are ignored because the start rule's week is 0.
const Zone kFixed{"fixed dates", 210, {4, 0, 6, 1, 2}, {10, 3, 4, 1, 2}, 60};

// A negative offset wraps when cast to uint32_t, for example -300 becomes 0xFFFFFED4. The clock
// has to read it back as signed for the New York cases to pass.
void Configure(RecorderClock& clock, const Zone& z) {
  TimeInfo info;
  info.zoneOffset = static_cast<uint32_t>(z.zoneOffset);
  info.dstInUse = true;
  info.start = z.start;
  info.end = z.end;
  info.dstShift = z.shift;
  clock.Apply(info);
}

// Expected shown times are worked out from each zone's real clock change: for example New
// York changes at 07:00 UTC in March and 06:00 UTC in November 2026 (8 March, 1 November),
// Berlin at 01:00 UTC on 29 March and 25 October 2026 (31 March and 27 October 2024), Sydney
// at 16:00 UTC on 4 April and 3 October 2026.
TEST(RecorderClock, ShownTimesAroundEveryTransition) {
  // dayOfWeek counts 0 for Sunday through 6 for Saturday and belongs to the shown date: New York's
  // 2026-01-01 03:00 is shown as Wednesday 31 December, weekday 3. In the handbook zone at offset
  // 0, the November end at 02:00 daylight is 01:00 recorder time. Recorder 00:30 is therefore
  // still daylight and shows 01:30, and recorder 01:30 is standard and shows 01:30 as well, giving
  // the repeated hour.
  struct Case {
    const Zone* zone;
    DateTimeRecord recorder;
    const char* shown;
    int dayOfWeek;
  } cases[] = {
      {&kUsHandbook, At(2009, 3, 8, 1, 59), "2009-03-08 01:59:00", 0},
      {&kUsHandbook, At(2009, 3, 8, 2, 0), "2009-03-08 03:00:00", 0},
      {&kUsHandbook, At(2009, 11, 1, 0, 30), "2009-11-01 01:30:00", 0},
      {&kUsHandbook, At(2009, 11, 1, 1, 30), "2009-11-01 01:30:00", 0},
      {&kUsHandbook, At(2009, 11, 1, 2, 30), "2009-11-01 02:30:00", 0},
      {&kNewYork, At(2026, 3, 8, 6, 59), "2026-03-08 01:59:00", 0},
      {&kNewYork, At(2026, 3, 8, 7, 0), "2026-03-08 03:00:00", 0},
      {&kNewYork, At(2026, 11, 1, 5, 30), "2026-11-01 01:30:00", 0},
      {&kNewYork, At(2026, 11, 1, 6, 30), "2026-11-01 01:30:00", 0},
      {&kNewYork, At(2026, 7, 4, 16, 0), "2026-07-04 12:00:00", 6},
      {&kNewYork, At(2026, 1, 1, 3, 0), "2025-12-31 22:00:00", 3},
      {&kBerlin, At(2026, 3, 29, 0, 59), "2026-03-29 01:59:00", 0},
      {&kBerlin, At(2026, 3, 29, 1, 0), "2026-03-29 03:00:00", 0},
      {&kBerlin, At(2026, 10, 25, 0, 30), "2026-10-25 02:30:00", 0},
      {&kBerlin, At(2026, 10, 25, 1, 30), "2026-10-25 02:30:00", 0},
      {&kBerlin, At(2024, 3, 31, 1, 0), "2024-03-31 03:00:00", 0},
      {&kBerlin, At(2024, 10, 27, 0, 59), "2024-10-27 02:59:00", 0},
      {&kBerlin, At(2024, 10, 27, 1, 0), "2024-10-27 02:00:00", 0},
      {&kBerlin, At(2024, 12, 31, 23, 30), "2025-01-01 00:30:00", 3},
      {&kSydney, At(2026, 1, 15, 2, 0), "2026-01-15 13:00:00", 4},
      {&kSydney, At(2026, 4, 4, 15, 30), "2026-04-05 02:30:00", 0},
      {&kSydney, At(2026, 4, 4, 16, 30), "2026-04-05 02:30:00", 0},
      {&kSydney, At(2026, 7, 1, 0, 0), "2026-07-01 10:00:00", 3},
      {&kSydney, At(2026, 10, 3, 15, 59), "2026-10-04 01:59:00", 0},
      {&kSydney, At(2026, 10, 3, 16, 0), "2026-10-04 03:00:00", 0},
      {&kSydney, At(2026, 12, 31, 14, 30), "2027-01-01 01:30:00", 5},
      {&kFixed, At(2026, 3, 31, 22, 29), "2026-04-01 01:59:00", 3},
      {&kFixed, At(2026, 3, 31, 22, 30), "2026-04-01 03:00:00", 3},
      {&kFixed, At(2026, 9, 30, 20, 30), "2026-10-01 01:00:00", 4},
      {&kFixed, At(2026, 9, 30, 21, 30), "2026-10-01 01:00:00", 4},
  };
  // A new clock for each case keeps rules and offsets from carrying over between zones.
  for (const Case& c : cases) {
    RecorderClock clock;
    Configure(clock, *c.zone);
    const DateTimeRecord shown = clock.ToShownTime(c.recorder);
    EXPECT_EQ(Text(shown), c.shown) << c.zone->name << " " << Text(c.recorder);
    EXPECT_EQ(shown.dayOfWeek, c.dayOfWeek) << c.zone->name << " " << Text(c.recorder);
  }
}

// The spring hour that no clock shows (02:30 on 8 March 2009) is read as standard time, so 02:30
// and 03:30 give the same recorder time. The repeated autumn hour is also read as standard. The
// fixed zone subtracts 210 + 60 = 270 minutes: 12:00 becomes 07:30.
TEST(RecorderClock, TypedTimesBackToRecorderTime) {
  struct Case {
    const Zone* zone;
    DateTimeRecord shown;
    const char* recorder;
  } cases[] = {
      {&kUsHandbook, At(2009, 3, 8, 2, 30), "2009-03-08 02:30:00"},  // the skipped hour
      {&kUsHandbook, At(2009, 3, 8, 3, 30), "2009-03-08 02:30:00"},
      {&kUsHandbook, At(2009, 11, 1, 1, 30), "2009-11-01 01:30:00"},  // the repeated hour: standard
      {&kUsHandbook, At(2009, 11, 1, 0, 30), "2009-10-31 23:30:00"},
      {&kNewYork, At(2026, 7, 4, 12, 0), "2026-07-04 16:00:00"},
      {&kBerlin, At(2026, 1, 10, 9, 15), "2026-01-10 08:15:00"},
      {&kSydney, At(2027, 1, 1, 1, 30), "2026-12-31 14:30:00"},
      {&kSydney, At(2026, 6, 30, 12, 0), "2026-06-30 02:00:00"},
      {&kFixed, At(2026, 6, 1, 12, 0), "2026-06-01 07:30:00"},
  };
  for (const Case& c : cases) {
    RecorderClock clock;
    Configure(clock, *c.zone);
    const DateTimeRecord back = clock.ToRecorderTime(c.shown);
    EXPECT_EQ(Text(back), c.recorder) << c.zone->name << " " << Text(c.shown);
    // Converting back must not leave stray milliseconds in the result.
    EXPECT_EQ(back.milliseconds, 0);
  }
}

TEST(RecorderClock, RoundTripOutsideTheChangeHours) {
  // Each zone gets a fresh clock, so no earlier rules carry over.
  for (const Zone* z : {&kNewYork, &kBerlin, &kSydney, &kFixed}) {
    RecorderClock clock;
    Configure(clock, *z);
    // Every 7 hours 13 minutes through 2026: far from a change, shown -> recorder -> shown
    // gives the typed time back.
    for (int64_t minute = 0; minute < 365 * 24 * 60; minute += 433) {
      // This starting value is overwritten by TickTimeToFields below and only gives the record
      // defined fields.
      DateTimeRecord shown = At(2026, 1, 1, 0, 0);
      // The step of 433 minutes is not a multiple of 60, so the samples fall on many different
      // minutes across the 525,600 minutes of the year.
      TickTime t = AddSpan(TickTimeFromFields(2026, 1, 1, 0, 0, 0), SpanFromHoursMinutes(0, minute));
      ASSERT_TRUE(TickTimeToFields(t, shown));
      const DateTimeRecord recorder = clock.ToRecorderTime(shown);
      const DateTimeRecord again = clock.ToShownTime(recorder);
      // A shown time inside the skipped hour is read as standard time, and turning it back lands
      // one shift later.
      if (Text(again) != Text(shown)) {
        // Only the hour skipped in spring may differ, and then by exactly the shift.
        const TickTime a = TickTimeFromFields(again.year, again.month, again.day, again.hour, again.minute, 0);
        EXPECT_EQ(a.ticks - t.ticks, 60 * kTicksPerMinute) << z->name << " " << Text(shown);
      }
    }
  }
}

TEST(RecorderClock, ZoneOnlyAndUnusableDates) {
  RecorderClock clock;
  // No Apply is called, so only the zone offset applies: -90 minutes moves 00:30 on New Year's Day
  // back to 23:00 the evening before.
  clock.SetZoneOffset(-90);
  EXPECT_EQ(Text(clock.ToShownTime(At(2009, 1, 1, 0, 30))), "2008-12-31 23:00:00");
  EXPECT_EQ(Text(clock.ToRecorderTime(At(2008, 12, 31, 23, 0))), "2009-01-01 00:30:00");
  // 540 minutes is nine hours: 20:00 plus nine hours is 05:00 on Friday 1 January 2010, hence
  // weekday 5.
  clock.SetZoneOffset(540);
  const DateTimeRecord shown = clock.ToShownTime(At(2009, 12, 31, 20, 0));
  EXPECT_EQ(Text(shown), "2010-01-01 05:00:00");
  EXPECT_EQ(shown.dayOfWeek, 5);

  // An unusable month comes back from ToShownTime unchanged, milliseconds included. ToRecorderTime
  // instead returns fields set to 0xFFFF.
  DateTimeRecord bad = At(2009, 13, 1, 0, 0);
  bad.milliseconds = 123;
  EXPECT_EQ(clock.ToShownTime(bad), bad);
  const DateTimeRecord back = clock.ToRecorderTime(At(2009, 0, 1, 0, 0));
  EXPECT_EQ(back.year, 0xFFFF);
  EXPECT_EQ(back.hour, 0xFFFF);
}

// Berlin in July is 13:00 with the zone offset alone and 14:00 with the shift. A start month of 0
// is accepted but turns the shift off even while the flag stays on.
TEST(RecorderClock, DaylightSavingNeedsFlagAndStartMonth) {
  RecorderClock clock;
  Configure(clock, kBerlin);
  clock.SetDstEnabled(false);
  EXPECT_EQ(Text(clock.ToShownTime(At(2026, 7, 1, 12, 0))), "2026-07-01 13:00:00");
  clock.SetDstEnabled(true);
  EXPECT_EQ(Text(clock.ToShownTime(At(2026, 7, 1, 12, 0))), "2026-07-01 14:00:00");
  clock.SetRules(0, 5, 0, 0, 2, 10, 5, 0, 0, 3, 60);
  EXPECT_EQ(Text(clock.ToShownTime(At(2026, 7, 1, 12, 0))), "2026-07-01 13:00:00");
}

// RuleOrder gives 0 when the period crosses the new year, 1 when it starts and ends within one
// year, and 2 when there is no period. A refused SetRules returns false and leaves the stored
// rules as they were; the refused values here are month 13, week 6 and weekday 7.
TEST(RecorderClock, SetRulesKeepsYearEndPeriodsAndRefusesNonsense) {
  RecorderClock clock;
  EXPECT_TRUE(clock.SetRules(10, 1, 0, 0, 2, 3, 1, 0, 0, 3, 60));  // spans the new year
  EXPECT_EQ(clock.RuleOrder(2026), 0);
  const RecorderClock::Rules kept = clock.Snapshot();
  EXPECT_FALSE(clock.SetRules(13, 1, 0, 0, 2, 3, 1, 0, 0, 3, 60));
  EXPECT_FALSE(clock.SetRules(3, 6, 0, 0, 2, 10, 1, 0, 0, 3, 60));
  EXPECT_FALSE(clock.SetRules(3, 1, 7, 0, 2, 10, 1, 0, 0, 3, 60));
  EXPECT_EQ(clock.Snapshot(), kept);  // the refused rules left the previous one
  clock.SetRules(3, 2, 0, 0, 2, 11, 1, 0, 0, 2, 60);
  EXPECT_EQ(clock.RuleOrder(2009), 1);
  EXPECT_EQ(clock.RuleOrder(1970), 2);  // no week rule finds a day up to 1970
  // Week 0 means a fixed date, here 1 May for both ends. Identical ends give an empty period, so
  // the order is 2.
  clock.SetRules(5, 0, 0, 1, 2, 5, 0, 0, 1, 2, 60);
  EXPECT_EQ(clock.RuleOrder(2026), 2);  // equal ends: no period
}

// NthWeekday returns the day of the month, with week 5 meaning the last such weekday, for example
// the last Thursday of February 2024 is the 29th. It returns 0 for months outside 1..12, weeks
// outside 1..5, weekdays above 6, week 0, and the years 1970 and 2200.
TEST(RecorderClock, NthWeekday) {
  struct Case {
    int year, month, week, weekday, day;
  } cases[] = {
      {2009, 5, 5, 0, 31}, {2009, 2, 5, 0, 22}, {2009, 3, 2, 0, 8},  {2009, 11, 1, 0, 1},
      {2026, 3, 5, 0, 29}, {2026, 10, 5, 0, 25}, {2024, 2, 5, 4, 29}, {2026, 4, 1, 0, 5},
      {2026, 10, 1, 0, 4}, {1970, 3, 1, 0, 0},   {2026, 13, 1, 0, 0}, {2026, 0, 1, 0, 0},
      {2026, 3, 6, 0, 0},  {2026, 3, 0, 0, 0},   {2026, 3, 1, 7, 0},  {2200, 3, 1, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RecorderClock::NthWeekday(c.year, c.month, c.week, c.weekday), c.day)
        << c.year << "-" << c.month << " week " << c.week << " weekday " << c.weekday;
  }
}

// Ticks count from 1601-01-01 00:00, a Monday, at ten million per second: 1,234,567,890 ticks are
// 123.456789 seconds, which is 00:02:03 and 456 ms.
TEST(Calendar, TickTimeRulesAndCarries) {
  EXPECT_EQ(TickTimeFromFields(1601, 1, 1, 0, 0, 0).ticks, 0);
  DateTimeRecord r{};
  ASSERT_TRUE(TickTimeToFields({kTickValid, 0}, r));
  EXPECT_EQ(r.dayOfWeek, 1);  // a Monday
  ASSERT_TRUE(TickTimeToFields({kTickValid, 123'4567890}, r));
  EXPECT_EQ(Text(r), "1601-01-01 00:02:03");
  EXPECT_EQ(r.milliseconds, 456);

  struct Carry {
    int64_t y, mo, d, h, mi, s;
    const char* expected;
  } carries[] = {
      {2009, 1, 31, 24, 0, 0, "2009-02-01 00:00:00"}, {2009, 3, 0, 0, 0, 0, "2009-02-28 00:00:00"},
      {2024, 3, 0, 0, 0, 0, "2024-02-29 00:00:00"},   {2009, 12, 31, 23, 59, 60, "2010-01-01 00:00:00"},
      {2009, 2, 30, 0, 0, 0, "2009-03-02 00:00:00"},  {2000, 2, 29, 0, 0, 3600, "2000-02-29 01:00:00"},
  };
  // Fields out of range carry over: hour 24 becomes the next day, day 0 becomes the last day of
  // the month before (28 in 2009, 29 in 2024), and 3600 seconds become one hour. Months 0 and 13
  // do not carry; they make the result invalid.
  for (const Carry& c : carries) {
    ASSERT_TRUE(TickTimeToFields(TickTimeFromFields(c.y, c.mo, c.d, c.h, c.mi, c.s), r));
    EXPECT_EQ(Text(r), c.expected);
  }
  EXPECT_EQ(TickTimeFromFields(29001, 1, 1, 0, 0, 0).status, kTickInvalid);
  EXPECT_EQ(TickTimeFromFields(-29001, 1, 1, 0, 0, 0).status, kTickInvalid);
  EXPECT_EQ(TickTimeFromFields(2009, 0, 1, 0, 0, 0).status, kTickInvalid);
  EXPECT_EQ(TickTimeFromFields(2009, 13, 1, 0, 0, 0).status, kTickInvalid);

  // A null operand makes the result null whatever the other status. An invalid span makes the
  // result invalid with zero ticks.
  const TickTime valid{kTickValid, 100}, invalid{kTickInvalid, 5}, null{kTickNull, 7};
  EXPECT_EQ(AddSpan(valid, {kTickValid, 20}).ticks, 120);
  EXPECT_EQ(SubtractSpan(valid, {kTickValid, 20}).ticks, 80);
  EXPECT_EQ(AddSpan(invalid, {kTickNull, 1}).status, kTickNull);
  EXPECT_EQ(AddSpan(null, {kTickInvalid, 1}).status, kTickNull);
  EXPECT_EQ(SubtractSpan(valid, {kTickInvalid, 1}).status, kTickInvalid);
  EXPECT_EQ(SubtractSpan(valid, {kTickInvalid, 1}).ticks, 0);
  // Hours and minutes are each signed and added together: -1 h plus -30 min gives -90 minutes.
  EXPECT_EQ(SpanFromHoursMinutes(-1, -30).ticks, -90 * kTicksPerMinute);
}

TEST(Calendar, SecondsSince1970BothWays) {
  // 1,234,567,890 seconds is Friday 2009-02-13 23:31:30. The fields count months and the day of
  // the year from 0 and years from 1900, so February is 1 and 13 February is day 43.
  const CalendarFields f = FieldsFromSeconds(1234567890u);
  EXPECT_EQ(f.yearsSince1900, 109);
  EXPECT_EQ(f.month, 1);
  EXPECT_EQ(f.day, 13);
  EXPECT_EQ(f.hour, 23);
  EXPECT_EQ(f.minute, 31);
  EXPECT_EQ(f.second, 30);
  EXPECT_EQ(f.dayOfWeek, 5);
  EXPECT_EQ(f.dayOfYear, 43);

  // SecondsFromFields normalises the fields it is given in place, as the checks on g and h
  // afterwards show.
  CalendarFields g;  // 1970-01-02 00:00:-1 borrows from the day
  g.day = 2, g.second = -1;
  EXPECT_EQ(SecondsFromFields(g), 86399);
  EXPECT_EQ(g.day, 1);
  EXPECT_EQ(g.second, 59);
  CalendarFields h;  // month 12 is January of the next year
  h.month = 12, h.yearsSince1900 = 108, h.day = 1;
  EXPECT_EQ(SecondsFromFields(h), 1230768000);
  EXPECT_EQ(h.yearsSince1900, 109);
  EXPECT_EQ(h.month, 0);
  // Years before 1970 and the year 2200 both give -1.
  CalendarFields early;
  early.yearsSince1900 = 69;
  EXPECT_EQ(SecondsFromFields(early), -1);
  CalendarFields late;
  late.yearsSince1900 = 300;
  EXPECT_EQ(SecondsFromFields(late), -1);
}

}  // namespace
}  // namespace orvix
