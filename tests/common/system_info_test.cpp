/*
 * Tests how the system-information code derives the user name and the version name and number. The
 * login name and the version record come from sources swapped in through setLoginNameSource and
 * setVersionSource; GetPCInfos and GetWinVersion then fill globals such as g_UserName and
 * g_OSVersionInfo, which the tests read back. Each swapped source is set back to nullptr
 * afterwards, by TearDown for the login name, so later calls read the real system. The version
 * table works in two steps: a record gives a name, and the name alone gives the number.
 */
#include "common/system_info.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using QVZ_GetSystemInfos::OSVERSIONINFO;
namespace sysinfo = strovia::systemInfo;

class LoginNameFixture : public ::testing::Test {
 protected:
  // Setting the source back to nullptr keeps a faked name from reaching later tests.
  void TearDown() override { sysinfo::setLoginNameSource(nullptr); }
  // Feeds one login name, std::nullopt for one that cannot be read, and returns the global that
  // GetPCInfos fills from it.
  std::string userNameFor(std::optional<std::string> login) {
    sysinfo::setLoginNameSource([login] { return login; });
    QVZ_GetSystemInfos::GetPCInfos();
    return g_UserName;
  }
};

TEST_F(LoginNameFixture, UserNameIsTrimmedUpperCasedAndNeverEmpty) {
  struct Case {
    std::optional<std::string> login;
    std::string expected;
  };
  // Blanks at either end are dropped before the emptiness check, so "   " counts as empty and also
  // becomes ADMIN.
  const Case cases[] = {
      {"  jdoe ", "JDOE"},
      {"Anna-Maria", "ANNA-MARIA"},
      {std::string(24, 'x'), std::string(24, 'X')},  // fits the name's buffer
      {std::string(25, 'x'), "ADMIN"},               // does not fit: the read fails
      {"", "ADMIN"},
      {"   ", "ADMIN"},
      {std::nullopt, "ADMIN"},                        // unreadable
  };
  for (const auto& c : cases) EXPECT_EQ(userNameFor(c.login), c.expected) << (c.login ? *c.login : "<none>");
}

TEST_F(LoginNameFixture, GetUserReturnsTheFilledBuffer) {
  // GetUser gives the raw 25-byte buffer: the name, then a NUL; the rest of the buffer is not
  // checked.
  sysinfo::setLoginNameSource([] { return std::optional<std::string>("bob"); });
  const std::string raw = QVZ_GetSystemInfos::GetUser();
  EXPECT_EQ(raw.size(), 25u);
  EXPECT_EQ(raw.substr(0, 4), std::string("bob\0", 4));
}

// With the real source the name is unknown, so only what holds for any login is checked: not empty
// and no blank.
TEST_F(LoginNameFixture, RealLoginNameIsUsable) {
  sysinfo::setLoginNameSource(nullptr);
  QVZ_GetSystemInfos::GetPCInfos();
  EXPECT_FALSE(g_UserName.empty());
  EXPECT_EQ(g_UserName.find(' '), std::string::npos);
}

TEST(ClipNull, RemovesEveryNulAndJoinsTheRest) {
  // NULs in the middle and at the end are all dropped: the 7 bytes "ab\0\0cd\0" become "abcd".
  EXPECT_EQ(QVZ_GetSystemInfos::ClipNull(std::string("ab\0\0cd\0", 7)), "abcd");
  EXPECT_EQ(QVZ_GetSystemInfos::ClipNull(""), "");
}

// Sets only the four fields the table reads.
OSVERSIONINFO record(std::uint32_t platform, std::uint32_t major, std::uint32_t minor, std::uint32_t build) {
  OSVERSIONINFO info;
  info.dwPlatformId = platform;
  info.dwMajorVersion = major;
  info.dwMinorVersion = minor;
  info.dwBuildNumber = build;
  return info;
}

TEST(WinVersionTable, NamesAndNumbersOfVersionRecords) {
  struct Case {
    OSVERSIONINFO info;
    std::string name;
    int number;
  };
  // On platform 1, major 4, the build picks the service level: minor 0 gives plain 95 at 950, SP1
  // at 951 and 1080, OSR2 at 1081; minor 10 gives 98 at 1998, SP1 at 2000 and 2182, SE from 2183,
  // and no name at 1500. Platform 2 stops at 5.2: 5.3 is "unknown", 6.0 and 10.0 give no name;
  // other platforms are "Unknown system version".
  const Case cases[] = {
      {record(0, 3, 10, 0), "Windows 32s", 9},
      {record(1, 4, 0, 950), "Windows 95", 0},  // plain 95 has no number
      {record(1, 4, 0, 951), "Windows 95 SP1", 10},
      {record(1, 4, 0, 1080), "Windows 95 SP1", 10},
      {record(1, 4, 0, 1081), "Windows 95 OSR2", 11},
      {record(1, 4, 9, 900), "Windows 95 OSR2", 11},
      {record(1, 4, 0, 0xFFFFFFFFu), "Windows 95 OSR2", 11},  // the build is taken as signed (-1)
      {record(1, 4, 10, 1998), "Windows 98", 12},
      {record(1, 4, 10, 2000), "Windows 98 SP1", 13},
      {record(1, 4, 10, 2182), "Windows 98 SP1", 13},
      {record(1, 4, 10, 2183), "Windows 98 SE", 14},
      {record(1, 4, 10, 2222), "Windows 98 SE", 14},
      {record(1, 4, 10, 1500), "", 0},
      {record(1, 4, 90, 3000), "Windows ME", 15},
      {record(2, 3, 51, 0), "Windows NT 3.51", 20},
      {record(2, 4, 0, 1381), "Windows NT 4.0", 21},
      {record(2, 5, 0, 2195), "Windows 2000", 22},
      {record(2, 5, 1, 2600), "Windows XP", 23},
      {record(2, 5, 2, 3790), "Windows 2003", 24},
      {record(2, 5, 3, 0), "unknown", 0},
      {record(2, 6, 0, 6000), "", 0},
      {record(2, 10, 0, 19045), "", 0},
      {record(3, 1, 0, 0), "Windows CE 1.0", 1},
      {record(3, 2, 0, 0), "Windows CE 2.0", 2},
      {record(3, 2, 11, 0), "Windows CE 2.1", 3},
      {record(3, 3, 0, 0), "Windows CE 3.0", 4},
      {record(3, 5, 0, 0), "Windows CE 3.0", 4},
      {record(4, 5, 1, 0), "Unknown system version", 0},
      {record(sysinfo::kPlatformIdLinux, 6, 1, 0), "Unknown system version", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.info.dwPlatformId << "/" << c.info.dwMajorVersion << "/"
                                    << c.info.dwMinorVersion << "/" << c.info.dwBuildNumber);
    EXPECT_EQ(sysinfo::winVersionName(c.info), c.name);
    // The number comes from the name alone, so both SP1 build rows and both CE 3.0 rows must give
    // the same number.
    EXPECT_EQ(sysinfo::winVersionNumber(c.name), c.number);
  }
}

TEST(WinVersionTable, NumberComparesNamesExactly) {
  // Case and a trailing blank count: only the exact name gives its number.
  EXPECT_EQ(sysinfo::winVersionNumber("windows xp"), 0);
  EXPECT_EQ(sysinfo::winVersionNumber("Windows XP "), 0);
}

// The fed record passes through GetWinVersion into g_OSVersionInfo, and GetWinVersionNum reads 23
// from it.
TEST(WinVersion, FedRecordReachesTheGlobalRecord) {
  sysinfo::setVersionSource([] { return record(2, 5, 1, 2600); });
  EXPECT_EQ(QVZ_GetSystemInfos::GetWinVersion(), "Windows XP");
  EXPECT_EQ(QVZ_GetSystemInfos::g_OSVersionInfo.dwBuildNumber, 2600u);
  EXPECT_EQ(QVZ_GetSystemInfos::GetWinVersionNum(), 23);
  // Back to the real source so later tests read this system.
  sysinfo::setVersionSource(nullptr);
}

// With the real source on Linux the platform id is kPlatformIdLinux, which the table maps to 0,
// and szCSDVersion starts with "Linux ".
TEST(WinVersion, LinuxIsAnUnknownSystem) {
  EXPECT_EQ(QVZ_GetSystemInfos::GetWinVersionNum(), 0);
  EXPECT_EQ(QVZ_GetSystemInfos::g_OSVersionInfo.dwPlatformId, sysinfo::kPlatformIdLinux);
  EXPECT_EQ(QVZ_GetSystemInfos::g_OSVersionInfo.szCSDVersion.rfind("Linux ", 0), 0u);
}

}  // namespace
