// The date edits' checks before a search by typed time, and the two other ways a search moment
// is made (Time Up and Down, the slider): none of them may give a moment that does not exist.

#include <gtest/gtest.h>

#include "ui/date_stepping.h"
#include "ui/search_date_check.h"
#include "wire/calendar.h"
#include "wire/recorder_clock.h"

namespace orvix {
namespace {

DateTimeRecord Date(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return MakeDateTimeRecord(y, mo, d, h, mi, s);
}

// What Search Time weighs: the edits as typed, and the same moment in recorder time as the
// clock converts the edits cut to 16 bits.
std::optional<DateField> Check(const TypedDate& typed, int32_t zoneMinutes = 0) {
  RecorderClock clock;
  clock.SetZoneOffset(zoneMinutes);
  DateTimeRecord cut{};
  uint16_t* fields[] = {&cut.year, &cut.month, &cut.day, &cut.hour, &cut.minute, &cut.second};
  for (size_t i = 0; i < typed.size(); ++i) *fields[i] = static_cast<uint16_t>(typed[i]);
  return FieldToCorrect(typed, clock.ToRecorderTime(cut));
}

TEST(SearchDateCheck, NamesTheFieldToCorrect) {
  const struct {
    const char* what;
    TypedDate typed;
    int32_t zone;
    std::optional<DateField> wrong;
  } cases[] = {
      {"an ordinary moment", {2009, 3, 7, 13, 45, 9}, 0, std::nullopt},
      {"29 February of a leap year", {2008, 2, 29, 0, 0, 0}, 0, std::nullopt},
      {"the last moment of a day", {2009, 12, 31, 23, 59, 59}, 0, std::nullopt},
      {"the recorder's first second", {1970, 1, 1, 0, 0, 0}, 0, std::nullopt},
      {"the recorder's last second", {2106, 2, 7, 6, 28, 15}, 0, std::nullopt},
      {"month 13", {2009, 13, 1, 0, 0, 0}, 0, DateField::kMonth},
      {"month 0 (an empty edit)", {2009, 0, 1, 0, 0, 0}, 0, DateField::kMonth},
      {"31 February", {2009, 2, 31, 0, 0, 0}, 0, DateField::kDay},
      {"29 February of a common year", {2009, 2, 29, 0, 0, 0}, 0, DateField::kDay},
      {"29 February 1900", {1900, 2, 29, 0, 0, 0}, 0, DateField::kDay},
      {"31 April", {2009, 4, 31, 0, 0, 0}, 0, DateField::kDay},
      {"day 0", {2009, 4, 0, 0, 0, 0}, 0, DateField::kDay},
      {"hour 24", {2009, 4, 1, 24, 0, 0}, 0, DateField::kHour},
      {"minute 60", {2009, 4, 1, 0, 60, 0}, 0, DateField::kMinute},
      {"second 60", {2009, 4, 1, 0, 0, 60}, 0, DateField::kSecond},
      {"a year that 16 bits would cut to 2009", {67545, 4, 1, 0, 0, 0}, 0, DateField::kYear},
      {"year 0", {0, 4, 1, 0, 0, 0}, 0, DateField::kYear},
      {"before 1970", {1969, 12, 31, 23, 59, 59}, 0, DateField::kYear},
      {"past the recorder's count", {2106, 2, 7, 6, 28, 16}, 0, DateField::kYear},
      {"a year the clock cannot take", {30000, 1, 1, 0, 0, 0}, 0, DateField::kYear},
      {"pushed before 1970 by the zone", {1970, 1, 1, 0, 30, 0}, 60, DateField::kYear},
      {"the zone keeps it inside", {1970, 1, 1, 0, 30, 0}, -60, std::nullopt},
      {"the first wrong field is named", {2009, 13, 40, 25, 0, 0}, 0, DateField::kMonth},
  };
  for (const auto& c : cases) EXPECT_EQ(Check(c.typed, c.zone), c.wrong) << c.what;
  EXPECT_STREQ(DateFieldHint(DateField::kMonth), "Insert valid month");
  EXPECT_STREQ(DateFieldHint(DateField::kYear), "Insert valid year");
}

// The clock marks a date it cannot take with 0xFFFF fields; packed they went on the wire as
// 0255-254-255 255:254:255. Such a record is never a moment to search for.
TEST(SearchDateCheck, TheClocksMarkForNoDateIsNoMoment) {
  RecorderClock clock;
  const DateTimeRecord converted = clock.ToRecorderTime(Date(2009, 13, 1));
  EXPECT_EQ(converted.month, 0xFFFF);
  EXPECT_FALSE(IsRecorderMoment(converted));
  EXPECT_TRUE(IsRecorderMoment(clock.ToRecorderTime(Date(2009, 12, 1))));
}

TEST(DateStepping, AFieldTypedOutsideItsRangeStepsIntoIt) {
  const struct {
    const char* what;
    DateTimeRecord from;
    DateField field;
    bool up;
    DateTimeRecord to;
  } cases[] = {
      {"month 0 down is December", Date(2009, 0, 5), DateField::kMonth, false, Date(2009, 12, 5)},
      {"month 0 up is January", Date(2009, 0, 5), DateField::kMonth, true, Date(2009, 1, 5)},
      {"month 13 down is December", Date(2009, 13, 5), DateField::kMonth, false, Date(2009, 12, 5)},
      {"day 0 down is the month's last", Date(2009, 4, 0), DateField::kDay, false, Date(2009, 4, 30)},
      {"day 0 up is the 1st", Date(2009, 4, 0), DateField::kDay, true, Date(2009, 4, 1)},
      {"day 40 down is the month's last", Date(2009, 2, 40), DateField::kDay, false, Date(2009, 2, 28)},
      {"hour 30 down is 23", Date(2009, 4, 1, 30), DateField::kHour, false, Date(2009, 4, 1, 23)},
      {"hour 30 up is 0", Date(2009, 4, 1, 30), DateField::kHour, true, Date(2009, 4, 1, 0)},
      {"minute 75 down is 59", Date(2009, 4, 1, 0, 75), DateField::kMinute, false, Date(2009, 4, 1, 0, 59)},
      {"second 99 down is 59", Date(2009, 4, 1, 0, 0, 99), DateField::kSecond, false, Date(2009, 4, 1, 0, 0, 59)},
      {"a leap day's year up is 28 February", Date(2008, 2, 29), DateField::kYear, true, Date(2009, 2, 28)},
      {"a leap day's year down is 28 February", Date(2008, 2, 29), DateField::kYear, false, Date(2007, 2, 28)},
      {"a month step pulls 31 March into April", Date(2009, 3, 31), DateField::kMonth, true, Date(2009, 4, 30)},
  };
  for (const auto& c : cases) {
    DateTimeRecord v = c.from;
    StepDateField(v, c.field, c.up);
    EXPECT_EQ(v, c.to) << c.what;
  }
}

// From every moment of two years (a leap year and a common one), at both ends of the day,
// every step of every field in both directions lands on a moment that exists.
TEST(DateStepping, StepsFromARealMomentStayReal) {
  const DateField fields[] = {DateField::kYear, DateField::kMonth,  DateField::kDay,
                              DateField::kHour, DateField::kMinute, DateField::kSecond};
  for (int year : {2008, 2009}) {
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= DaysInMonth(static_cast<uint16_t>(month), static_cast<uint16_t>(year)); ++day) {
        for (const DateTimeRecord& from : {Date(year, month, day, 0, 0, 0), Date(year, month, day, 23, 59, 59)}) {
          for (DateField field : fields) {
            for (bool up : {true, false}) {
              DateTimeRecord v = from;
              StepDateField(v, field, up);
              ASSERT_TRUE(IsRecorderMoment(v)) << year << "-" << month << "-" << day << " field "
                                               << static_cast<int>(field) << (up ? " up" : " down");
            }
          }
        }
      }
    }
  }
}

// The slider's moment comes from the recorder's seconds and is always one that exists, also for
// a range not received yet, one that runs backwards, or one of a recorder with odd fields.
TEST(SliderMoment, AlwaysExists) {
  const struct {
    DateTimeRecord first, last;
  } ranges[] = {
      {Date(2009, 5, 1), Date(2009, 5, 2)},
      {DateTimeRecord{}, DateTimeRecord{}},
      {Date(2009, 5, 2), Date(2009, 5, 1)},
      {Date(1970, 1, 1), Date(2106, 2, 7, 6, 28, 15)},
      {Date(2009, 13, 40, 25, 61, 61), Date(0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF)},
  };
  for (const auto& r : ranges) {
    for (int position = 0; position <= 100; ++position) {
      ASSERT_TRUE(IsRecorderMoment(TimeAtSliderPosition(r.first, r.last, position))) << position;
    }
  }
}

}  // namespace
}  // namespace orvix
