#include "destinations/age_cleanup.h"

#include <gtest/gtest.h>

namespace {

using strovia::destinations::isArchiveOfPeriod;
using strovia::engine::ArchivePeriod;

TEST(AgeCleanUp, OnlyTheExactArchiveNamesOfTheProfileAndPeriodCount) {
  struct Case {
    const char* name;
    const char* profile;
    ArchivePeriod period;
    bool archive;
  } cases[] = {
      {"Standard_Strovia_d_20050215.zip", "Standard", ArchivePeriod::Daily, true},
      {"Standard_Strovia_d_20050215__3.zip", "Standard", ArchivePeriod::Daily, true},
      {"Standard_Strovia_d_20050215__3.zip.cry", "Standard", ArchivePeriod::Daily, true},
      {"Standard_Strovia_d_20050215__3.zip.log", "Standard", ArchivePeriod::Daily, true},
      {"Standard_Strovia_d_20050215__3.zip.cry.log", "Standard", ArchivePeriod::Daily, true},
      {"Standard_Strovia_w_20057.zip", "Standard", ArchivePeriod::Weekly, true},
      {"Standard_Strovia_w_200554__12.zip.cry", "Standard", ArchivePeriod::Weekly, true},
      {"Standard_Strovia_m_200502.zip", "Standard", ArchivePeriod::Monthly, true},
      {"My *profile?_Strovia_d_20050215.zip", "My *profile?", ArchivePeriod::Daily, true},
      // Names that only look alike.
      {"Standard_Strovia_d_20050215.zip", "Standar", ArchivePeriod::Daily, false},
      {"Standard_Strovia_d_20050215.zip", "tandard", ArchivePeriod::Daily, false},
      {"Standard_Strovia_d_20050215.zip", "Standard", ArchivePeriod::Weekly, false},
      {"Standard_Strovia_d_2005021.zip", "Standard", ArchivePeriod::Daily, false},
      {"Standard_Strovia_d_2005021x.zip", "Standard", ArchivePeriod::Daily, false},
      {"Standard_Strovia_d_20050215__.zip", "Standard", ArchivePeriod::Daily, false},
      {"Standard_Strovia_d_20050215__03.zip", "Standard", ArchivePeriod::Daily, false},
      {"Standard_Strovia_d_20050215__3a.zip", "Standard", ArchivePeriod::Daily, false},
      {"Standard_Strovia_d_20050215.zip.bak", "Standard", ArchivePeriod::Daily, false},
      {"Standard_Strovia_d_20050215.cry", "Standard", ArchivePeriod::Daily, false},
      {"Standard_Strovia_d_holiday.zip", "Standard", ArchivePeriod::Daily, false},
      {"Standard_Strovia_w_200555.zip", "Standard", ArchivePeriod::Weekly, false},
      {"Standard_Strovia_w_20050.zip", "Standard", ArchivePeriod::Weekly, false},
      {"Standard_Strovia_w_200507.zip", "Standard", ArchivePeriod::Weekly, false},
      {"Standard_Strovia_m_2005021.zip", "Standard", ArchivePeriod::Monthly, false},
      {"Standard_Strovia_d_20050215__3.zip", "Standard_Strovia_d_20050215", ArchivePeriod::Daily, false},
      {".zip", "", ArchivePeriod::Daily, false},
  };
  for (const Case& c : cases) EXPECT_EQ(isArchiveOfPeriod(c.name, c.profile, c.period), c.archive) << c.name << " / " << c.profile;
}

}  // namespace
