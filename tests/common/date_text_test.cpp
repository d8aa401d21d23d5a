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

TEST(DateText, WritesWhatItReads) {
  const auto instant = fromLocalTime(2031, 12, 31, 23, 59, 58);
  EXPECT_EQ(dateTimeText(instant), "2031-12-31 23:59:58");
  EXPECT_EQ(parseDateText(dateTimeText(instant)), instant);
}

}  // namespace
}  // namespace strovia
