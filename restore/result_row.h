#pragma once
// The texts of one row of the restore window's result grid: the columns are
//   0 empty, 1 file name (as stored), 2 date "YYYY.MM.DD   HH:MM:SS", 3 size in bytes,
//   4 the archive's file name, 5 the member's index, 6 the member's stored path (as stored).
// The cells stay apart up to the grid: a name may hold any byte but "/" and NUL (a TAB, a line
// break, bytes that are not UTF-8), so a row joined into one text could not be split again.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace strovia::restore {

// The result grid's columns.
inline constexpr int kColName = 1;
inline constexpr int kColDate = 2;
inline constexpr int kColSize = 3;
inline constexpr int kColArchive = 4;
inline constexpr int kColIndex = 5;
inline constexpr int kColPath = 6;
inline constexpr int kResultCols = 7;

// What is shown of one archive member.
struct MemberRow {
  std::string storedName;  // the member's stored path, "/" between folders
  std::chrono::system_clock::time_point modified;
  std::uint64_t size = 0;
  std::string archiveEntry;  // the archive's entry in the archive list
  long index = 0;            // the member's position in the archive, from 0
};

// The part of a stored name after its last "/" (all of it when there is none).
std::string memberShortName(const std::string& storedName);
// "YYYY.MM.DD   HH:MM:SS" in local time.
std::string memberDateText(std::chrono::system_clock::time_point modified);
// The row's cells, column 0 first.
std::vector<std::string> resultRowCells(const MemberRow& member);

}  // namespace strovia::restore
