/*
 * Tests how part names are built and read back. archiveBaseName joins the profile, a period letter
 * and periodDateText's date, and archiveFileName adds the number and the .zip ending. listedPart
 * checks a listed file against one base, and partNameOf parses a name of any profile.
 * isProgramFileName and stagedCopyTarget recognise the program's own files, hidden staged copies
 * included.
 */
#include "engine/archive_names.h"

#include <gtest/gtest.h>

#include <ctime>
#include <optional>

namespace {

using namespace strovia::engine;

// Builds a date at noon. A tm_isdst of -1 lets mktime decide daylight saving, and the normalising
// call fills tm_wday and tm_yday, which the week number needs.
std::tm date(int year, int month, int day) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = 12;
  t.tm_isdst = -1;
  std::mktime(&t);  // fills the day of the week and of the year
  return t;
}

// The weekly text is the year followed by the week number, without padding. Worked: 1 January 2000
// was a Saturday, so Sunday 2 January starts week 2, and Sunday 31 December, the leap year's last
// day, begins week 54. 2005 also began on a Saturday, so Sunday 13 February begins week 8 and 15
// February gives 20058.
TEST(ArchiveNames, WeeksBeginOnSundayAndWeekOneHoldsTheFirstOfJanuary) {
  struct Case {
    int year, month, day;
    const char* dateText;
  } cases[] = {
      {2006, 1, 1, "20061"},     // a Sunday
      {2006, 1, 7, "20061"},     // the Saturday after it
      {2006, 1, 8, "20062"},     // the next Sunday
      {2000, 12, 31, "200054"},  // a leap year that began on a Saturday
      {2000, 1, 1, "20001"},     // that Saturday
      {2000, 1, 2, "20002"},     // a Sunday begins week 2
      {2005, 2, 15, "20058"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(periodDateText(ArchivePeriod::Weekly, date(c.year, c.month, c.day)), c.dateText)
        << c.year << "-" << c.month << "-" << c.day;
  }
}

TEST(ArchiveNames, NamesOfTheThreePeriods) {
  const std::tm day = date(2005, 2, 15);
  EXPECT_EQ(archiveBaseName("Standard", ArchivePeriod::Daily, day), "Standard_Strovia_d_20050215");
  EXPECT_EQ(archiveBaseName("Standard", ArchivePeriod::Weekly, day), "Standard_Strovia_w_20058");
  EXPECT_EQ(archiveBaseName("Standard", ArchivePeriod::Monthly, date(2005, 3, 31)), "Standard_Strovia_m_200503");
  // Number 0 gives the unnumbered part; any other number follows a double underscore.
  EXPECT_EQ(archiveFileName("Standard_Strovia_d_20050215", 0), "Standard_Strovia_d_20050215.zip");
  EXPECT_EQ(archiveFileName("Standard_Strovia_d_20050215", 3), "Standard_Strovia_d_20050215__3.zip");
}

// Only the exact base counts, case included, followed by "__", a number with no leading zero that
// is not 0, then .zip, with .cry exactly when encrypted is asked. Unnumbered names and .log files
// are not parts. Numbers above 32767 stay parts but are flagged too large with number 0, even at
// twenty digits. Pattern characters match only themselves.
TEST(ArchiveNames, ListedNamesAreReadLiterally) {
  const std::string base = "Standard_Strovia_d_20050215";
  struct Case {
    const char* name;
    const char* base;
    bool encrypted;
    bool isPart;
    long number;
    bool tooLarge;
  } cases[] = {
      {"Standard_Strovia_d_20050215__3.zip", "Standard_Strovia_d_20050215", false, true, 3, false},
      {"Standard_Strovia_d_20050215__12.zip", "Standard_Strovia_d_20050215", false, true, 12, false},
      {"Standard_Strovia_d_20050215__32767.zip", "Standard_Strovia_d_20050215", false, true, 32767, false},
      {"Standard_Strovia_d_20050215__40000.zip", "Standard_Strovia_d_20050215", false, true, 0, true},
      {"Standard_Strovia_d_20050215__99999999999999999999.zip", "Standard_Strovia_d_20050215", false, true, 0, true},
      {"Standard_Strovia_d_20050215__3.zip.cry", "Standard_Strovia_d_20050215", true, true, 3, false},
      {"Standard_Strovia_d_20050215__3.zip.cry", "Standard_Strovia_d_20050215", false, false, 0, false},
      {"Standard_Strovia_d_20050215__3.zip", "Standard_Strovia_d_20050215", true, false, 0, false},
      {"Standard_Strovia_d_20050215__3.zip.log", "Standard_Strovia_d_20050215", false, false, 0, false},
      {"Standard_Strovia_d_20050215.zip", "Standard_Strovia_d_20050215", false, false, 0, false},
      {"Standard_Strovia_d_20050215__03.zip", "Standard_Strovia_d_20050215", false, false, 0, false},
      {"Standard_Strovia_d_20050215__0.zip", "Standard_Strovia_d_20050215", false, false, 0, false},
      {"Standard_Strovia_d_20050215__3a.zip", "Standard_Strovia_d_20050215", false, false, 0, false},
      {"standard_Strovia_d_20050215__3.zip", "Standard_Strovia_d_20050215", false, false, 0, false},
      {"Standard_Strovia_d_20050216__3.zip", "Standard_Strovia_d_20050215", false, false, 0, false},
      // Profile names with pattern characters and "__" find their own parts only.
      {"A#1_Strovia_d_20050215__2.zip", "A#1_Strovia_d_20050215", false, true, 2, false},
      {"A71_Strovia_d_20050215__9.zip", "A#1_Strovia_d_20050215", false, false, 0, false},
      {"Wh?[x]_Strovia_d_20050215__4.zip", "Wh?[x]_Strovia_d_20050215", false, true, 4, false},
      {"my__box_Strovia_d_20050215__5.zip", "my__box_Strovia_d_20050215", false, true, 5, false},
      {"my__box_Strovia_d_20050215.zip", "my__box_Strovia_d_20050215", false, false, 0, false},
  };
  for (const auto& c : cases) {
    const ListedPart part = listedPart(c.name, c.base, c.encrypted);
    EXPECT_EQ(part.isPart, c.isPart) << c.name;
    EXPECT_EQ(part.number, c.number) << c.name;
    EXPECT_EQ(part.tooLarge, c.tooLarge) << c.name;
  }
}

// partNameOf keeps a profile whole even when it holds _Strovia_d_1; the split comes at the later
// _Strovia_. A weekly date stores its week as two digits, so week 9 of 2005 reads 200509, and an
// unnumbered part reads number 0.
TEST(ArchiveNames, APartsNameSaysItsProfilePeriodAndNumber) {
  struct Case {
    const char* name;
    const char* profile;
    ArchivePeriod period;
    long date;
    long number;
    bool encrypted;
  } parts[] = {
      {"Standard_Strovia_d_20050215__11.zip", "Standard", ArchivePeriod::Daily, 20050215, 11, false},
      {"Standard_Strovia_d_20050215.zip.cry", "Standard", ArchivePeriod::Daily, 20050215, 0, true},
      {"Standard_Strovia_w_20059__2.zip", "Standard", ArchivePeriod::Weekly, 200509, 2, false},
      {"Standard_Strovia_w_200510__1.zip", "Standard", ArchivePeriod::Weekly, 200510, 1, false},
      {"x_Strovia_m_200502.zip", "x", ArchivePeriod::Monthly, 200502, 0, false},
      {"my__box_Strovia_d_20050215__5.zip", "my__box", ArchivePeriod::Daily, 20050215, 5, false},
      {"A_Strovia_d_1_Strovia_w_20051__3.zip", "A_Strovia_d_1", ArchivePeriod::Weekly, 200501, 3, false},
  };
  for (const auto& c : parts) {
    const std::optional<PartName> part = partNameOf(c.name);
    ASSERT_TRUE(part) << c.name;
    EXPECT_EQ(part->profile, c.profile) << c.name;
    EXPECT_EQ(part->period, c.period) << c.name;
    EXPECT_EQ(part->date, c.date) << c.name;
    EXPECT_EQ(part->number, c.number) << c.name;
    EXPECT_EQ(part->encrypted, c.encrypted) << c.name;
  }
  // Rejected: a seven-digit daily date, a leading-zero number, a .log or upper-case .ZIP ending,
  // an unknown period letter, a weekly date without its week, and names outside the pattern.
  for (const char* other : {"Standard_Strovia_d_2005021__1.zip", "Standard_Strovia_d_20050215__01.zip",
                            "Standard_Strovia_d_20050215__1.zip.log", "Standard_Strovia_d_20050215__1.ZIP",
                            "Standard_Strovia_x_20050215.zip", "Standard_Strovia_w_2005.zip", "p1.zip"})
    EXPECT_FALSE(partNameOf(other)) << other;
}

// Program files are parts, encrypted or not, and their logs. Hidden staged copies count too: a
// leading dot and a trailing suffix around such a name. A hidden file whose inner name is no part,
// a part's .bak and unrelated files do not.
TEST(ArchiveNames, TheProgramsOwnFilesOfAnyProfileAreKnownByName) {
  for (const char* own : {"Standard_Strovia_d_20050215__1.zip", "Standard_Strovia_d_20050215.zip.log",
                          "My Files_Strovia_w_200507__3.zip.cry", "x_Strovia_m_200502.zip.cry.log",
                          ".Standard_Strovia_d_20050215__1.zip.aB3dE9", ".Weekly_Strovia_w_20051.zip.log.XyZ123"})
    EXPECT_TRUE(isProgramFileName(own)) << own;
  for (const char* other : {"notes.txt", "Standard_Strovia_d_20050215__1.zip.bak", "Standard_Strovia_x_2005.zip",
                            "holiday.zip", ".hidden.zip.ABCDEF", "app.log"})
    EXPECT_FALSE(isProgramFileName(other)) << other;
  // The dot and the suffix are removed to give the name the copy will take; a name that is no
  // staged copy gives empty text.
  EXPECT_EQ(stagedCopyTarget(".Standard_Strovia_d_20050215__1.zip.aB3dE9"), "Standard_Strovia_d_20050215__1.zip");
  EXPECT_EQ(stagedCopyTarget("Standard_Strovia_d_20050215__1.zip"), "");
}

}  // namespace
