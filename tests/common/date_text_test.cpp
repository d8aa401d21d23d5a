/*
 * Checks how dates are read and written. It covers which fixed text forms parseDateText reads, how
 * a written offset fixes one instant whatever the local zone, which offset zonedDateTimeText
 * writes around a clock change, and that written text reads back as the same instant. Each zone is
 * set for its scope through test::LocalTimeZone with a POSIX TZ string.
 */
#include "common/date_text.h"

#include "platform/clock.h"
#include "support/local_time_zone.h"

#include <gtest/gtest.h>

namespace strovia {
namespace {

using platform::fromLocalTime;

TEST(DateText, ReadsTheFixedFormsInLocalTime) {
  test::LocalTimeZone zone("XST-1");
  struct Case {
    const char* text;
    std::optional<std::chrono::system_clock::time_point> expected;
  };
  // Accepted forms are a date with a time, with or without seconds, joined by a blank or 'T', or a
  // bare date, with blanks around allowed. An impossible day, hour 24, another order, trailing
  // text or nothing gives nullopt.
  const Case cases[] = {
      {"2024-03-10 10:15:40", fromLocalTime(2024, 3, 10, 10, 15, 40)},
      {" 2024-03-10T10:15 ", fromLocalTime(2024, 3, 10, 10, 15, 0)},
      {"2024-03-10", fromLocalTime(2024, 3, 10)},
      {"1900-01-01", fromLocalTime(1900, 1, 1)},
      {"2024-02-30", std::nullopt},
      {"2024-03-10 24:00", std::nullopt},
      {"10.03.2024", std::nullopt},
      {"2024-03-10 10:15:40 x", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parseDateText(c.text), c.expected) << c.text;
}

// A stored time with its offset names one instant in every zone; the zone-less form is local time.
TEST(DateText, ReadsATimeWithItsOffsetAsTheSameInstantInEveryZone) {
  using namespace std::chrono;
  // 12:00 UTC on 2024-03-10.
  const system_clock::time_point noonInGreenwich = sys_days{2024y / 3 / 10} + 12h;
  struct Case {
    const char* text;
    std::optional<system_clock::time_point> expected;
  };
  // The offset is taken off the written clock: 07:00 at -05:00 and 17:30 at +05:30 are both 12:00
  // UTC. It must be signed, have a colon, stay below 24 hours, follow a time and end the text.
  const Case cases[] = {
      {"2024-03-10 12:00:00 +00:00", noonInGreenwich},
      {"2024-03-10 07:00:00 -05:00", noonInGreenwich},
      {"2024-03-10 17:30:00 +05:30", noonInGreenwich},
      {" 2024-03-10T13:00 +01:00 ", noonInGreenwich},
      {"2024-03-10 12:00:00 +24:00", std::nullopt},
      {"2024-03-10 12:00:00 +0100", std::nullopt},
      {"2024-03-10 12:00:00 01:00", std::nullopt},
      {"2024-03-10 +01:00", std::nullopt},
      {"2024-03-10 12:00:00 +01:00 x", std::nullopt},
  };
  // The same results in four zones show that the offset, not the local zone, decides.
  for (const char* zone : {"UTC0", "XST-1", "XST+5", "XST-5:30"}) {
    test::LocalTimeZone local(zone);
    for (const Case& c : cases) EXPECT_EQ(parseDateText(c.text), c.expected) << c.text << " in " << zone;
  }
}

TEST(DateText, WritesTheOffsetOfTheZoneAtThatInstant) {
  using namespace std::chrono;
  // Central European rules: daylight saving time ends on 2024-10-27 at 03:00, and 02:10 comes twice.
  test::LocalTimeZone zone("XST-1XDT,M3.5.0,M10.5.0/3");
  // 00:10 UTC, which under these rules is 02:10 summer time at +02:00; an hour later the clock
  // shows 02:10 again at +01:00.
  const system_clock::time_point first = sys_days{2024y / 10 / 27} + 10min;  // 02:10 summer time
  const system_clock::time_point second = first + 1h;                        // 02:10 standard time
  EXPECT_EQ(zonedDateTimeText(first), "2024-10-27 02:10:00 +02:00");
  EXPECT_EQ(zonedDateTimeText(second), "2024-10-27 02:10:00 +01:00");
  // Reading the offset back tells the two equal clock times apart.
  for (const auto instant : {first, second}) EXPECT_EQ(parseDateText(zonedDateTimeText(instant)), instant);

  test::LocalTimeZone west("XST+5");
  // In a zone five hours west, the same instant is 19:10 on the day before.
  EXPECT_EQ(zonedDateTimeText(first), "2024-10-26 19:10:00 -05:00");
  EXPECT_EQ(localDateText("2024-10-27 02:10:00 +02:00"), "2024-10-26 19:10:00 -05:00") << "shown in the current zone";
  EXPECT_EQ(localDateText("2024-10-27 02:10:00"), "2024-10-27 02:10:00") << "a zone-less date stays as written";
  EXPECT_EQ(localDateText("27.10.2024"), std::nullopt);
}

TEST(DateText, WritesWhatItReads) {
  // fromLocalTime uses the process's current zone here; dateTimeText writes local time without an
  // offset, so it reads back to the same instant.
  const auto instant = fromLocalTime(2031, 12, 31, 23, 59, 58);
  EXPECT_EQ(dateTimeText(instant), "2031-12-31 23:59:58");
  EXPECT_EQ(parseDateText(dateTimeText(instant)), instant);
}

}  // namespace
}  // namespace strovia
