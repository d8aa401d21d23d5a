// Which of the rows naming one file holds the newest version: parts of one series (profile, period,
// plain or encrypted) by the numbers in their names, the series' newest versions by their stored
// dates, then by when their parts were written, then by the parts' names; the same whatever order
// the versions come in.

#include "restore/version_order.h"

#include "platform/clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace {

using strovia::restore::StoredVersion;

struct Version {
  const char* part;
  int day;              // its stored date: a day of February 2005
  int written = 0;      // when its part was written: seconds after a fixed instant; -1 unknown
  long position = 1;    // the member's position in the part
};

struct VersionCase {
  const char* what;
  std::vector<Version> versions;
  std::size_t newest;  // the one chosen
};

StoredVersion storedVersion(const Version& v) {
  std::optional<std::filesystem::file_time_type> written;
  if (v.written >= 0) written = std::filesystem::file_time_type() + std::chrono::seconds(v.written);
  const auto date = strovia::platform::fromLocalTime(2005, 2, v.day, 9);
  return StoredVersion("/backup/" + std::string(v.part), v.position, date, written);
}

class VersionOrder : public ::testing::TestWithParam<VersionCase> {};

TEST_P(VersionOrder, ChoosesTheNewestInEveryOrder) {
  const VersionCase& c = GetParam();
  std::vector<StoredVersion> versions;
  for (const Version& v : c.versions) versions.push_back(storedVersion(v));
  std::vector<std::size_t> order(versions.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  do {
    std::vector<const StoredVersion*> rows;
    for (const std::size_t i : order) rows.push_back(&versions[i]);
    EXPECT_EQ(rows[strovia::restore::newestVersion(rows)], &versions[c.newest])
        << "in the order " << ::testing::PrintToString(order);
  } while (std::next_permutation(order.begin(), order.end()));
}

INSTANTIATE_TEST_SUITE_P(
    Parts, VersionOrder,
    ::testing::Values(
        VersionCase{"the day's part 10 after part 9",
                    {{"S_Strovia_d_20050215__10.zip", 15}, {"S_Strovia_d_20050215__9.zip", 15}},
                    0},
        VersionCase{"the numbered parts after the unnumbered one",
                    {{"S_Strovia_d_20050215__1.zip", 15}, {"S_Strovia_d_20050215.zip", 15}},
                    0},
        VersionCase{"a later day whatever the stored dates",
                    {{"S_Strovia_d_20050216__1.zip", 1}, {"S_Strovia_d_20050215__2.zip", 15}},
                    0},
        VersionCase{"week 10 after week 9",
                    {{"S_Strovia_w_200510__1.zip.cry", 1}, {"S_Strovia_w_20059__2.zip.cry", 15}},
                    0},
        VersionCase{"a new year's first week after week 53",
                    {{"S_Strovia_w_20061__1.zip", 1}, {"S_Strovia_w_200553__1.zip", 15}},
                    0},
        VersionCase{"the months as numbers", {{"S_Strovia_m_200601.zip", 1}, {"S_Strovia_m_200512__4.zip", 15}}, 0},
        VersionCase{"another period: by date",
                    {{"S_Strovia_d_20050215__1.zip", 15}, {"S_Strovia_w_20058__2.zip", 14}},
                    0},
        VersionCase{"another profile: by date",
                    {{"S_Strovia_d_20050215__1.zip", 15}, {"T_Strovia_d_20050215__9.zip", 14}},
                    0},
        VersionCase{"encrypted and plain are numbered apart: by date",
                    {{"S_Strovia_d_20050215__1.zip.cry", 16}, {"S_Strovia_d_20050215__9.zip", 15}},
                    0},
        VersionCase{"names the program does not make: by date", {{"b.zip", 16}, {"a.zip", 15}}, 0},
        VersionCase{"in one part the later member", {{"a.zip", 15, 0, 5}, {"a.zip", 16, 0, 0}}, 0},
        // The series' newest versions only: part 2's version, dated earlier than part 1's, is
        // weighed against the encrypted part's.
        VersionCase{"each series' newest, then by date",
                    {{"S_Strovia_d_20050215__1.zip", 20},
                     {"S_Strovia_d_20050215__2.zip", 10},
                     {"S_Strovia_d_20050215.zip.cry", 15}},
                    2},
        VersionCase{"the same date: the part written later",
                    {{"S_Strovia_d_20050215__1.zip.cry", 15, 1}, {"S_Strovia_d_20050215__1.zip", 15, 2}},
                    1},
        VersionCase{"the same date: a part whose writing cannot be read before one that can",
                    {{"b.zip", 15, -1}, {"a.zip", 15, 0}},
                    1},
        VersionCase{"the same date and writing: the later name", {{"a.zip", 15, 3}, {"b.zip", 15, 3}}, 1},
        VersionCase{"two parts of one name in two folders: the one written later",
                    {{"one/S_Strovia_d_20050215__1.zip", 15, 5}, {"two/S_Strovia_d_20050215__1.zip", 16, 4}},
                    0}),
    [](const ::testing::TestParamInfo<VersionCase>& info) {
      std::string name;
      for (const char* c = info.param.what; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
      return name;
    });

}  // namespace
