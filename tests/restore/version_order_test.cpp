// Which of two rows naming one file holds the newer version: parts of one profile and period by
// the numbers in their names, others by the member's stored date, a tie by the later row.

#include "restore/version_order.h"

#include "platform/clock.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

using strovia::restore::StoredVersion;

struct VersionCase {
  const char* what;
  const char* newerPart;  // the newer version's part, its member at position 1
  int newerDay;           // its stored date: a day of February 2005
  int newerRow;
  const char* olderPart;
  int olderDay;
  int olderRow;
};

class VersionOrder : public ::testing::TestWithParam<VersionCase> {};

StoredVersion version(const std::string& part, int day, int row, long position = 1) {
  return StoredVersion("/backup/" + part, position, strovia::platform::fromLocalTime(2005, 2, day, 9), row);
}

TEST_P(VersionOrder, TellsTheNewerOfTwoVersionsEitherWay) {
  const VersionCase& c = GetParam();
  const StoredVersion newer = version(c.newerPart, c.newerDay, c.newerRow);
  const StoredVersion older = version(c.olderPart, c.olderDay, c.olderRow);
  EXPECT_TRUE(isNewerVersion(newer, older));
  EXPECT_FALSE(isNewerVersion(older, newer));
  for (const std::vector<const StoredVersion*>& rows : {std::vector{&newer, &older}, std::vector{&older, &newer}})
    EXPECT_EQ(rows[newestVersion(rows)], &newer);
}

INSTANTIATE_TEST_SUITE_P(
    Parts, VersionOrder,
    ::testing::Values(
        VersionCase{"the day's part 10 after part 9", "S_Strovia_d_20050215__10.zip", 15, 1,
                    "S_Strovia_d_20050215__9.zip", 15, 2},
        VersionCase{"the numbered parts after the unnumbered one", "S_Strovia_d_20050215__1.zip", 15, 1,
                    "S_Strovia_d_20050215.zip", 15, 2},
        VersionCase{"a later day whatever the stored dates", "S_Strovia_d_20050216__1.zip", 1, 1,
                    "S_Strovia_d_20050215__2.zip", 15, 2},
        VersionCase{"week 10 after week 9", "S_Strovia_w_200510__1.zip.cry", 1, 1, "S_Strovia_w_20059__2.zip.cry",
                    15, 2},
        VersionCase{"a new year's first week after week 53", "S_Strovia_w_20061__1.zip", 1, 1,
                    "S_Strovia_w_200553__1.zip", 15, 2},
        VersionCase{"the months as numbers", "S_Strovia_m_200601.zip", 1, 1, "S_Strovia_m_200512__4.zip", 15, 2},
        VersionCase{"another period: by date", "S_Strovia_d_20050215__1.zip", 15, 1, "S_Strovia_w_20058__2.zip", 14,
                    2},
        VersionCase{"another profile: by date", "S_Strovia_d_20050215__1.zip", 15, 1, "T_Strovia_d_20050215__9.zip",
                    14, 2},
        VersionCase{"encrypted and plain are numbered apart: by date", "S_Strovia_d_20050215__1.zip.cry", 16, 1,
                    "S_Strovia_d_20050215__9.zip", 15, 2},
        VersionCase{"names the program does not make: by date", "b.zip", 16, 1, "a.zip", 15, 2},
        VersionCase{"the same date: the later row", "a.zip", 15, 2, "b.zip", 15, 1}),
    [](const ::testing::TestParamInfo<VersionCase>& info) {
      std::string name;
      for (const char* c = info.param.what; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
      return name;
    });

TEST(VersionOrderInOnePart, TheLaterMemberIsTheNewer) {
  const StoredVersion first = version("S_Strovia_d_20050215__1.zip", 16, 2, 0);
  const StoredVersion second = version("S_Strovia_d_20050215__1.zip", 15, 1, 5);
  EXPECT_TRUE(isNewerVersion(second, first));
  EXPECT_FALSE(isNewerVersion(first, second));
}

}  // namespace
