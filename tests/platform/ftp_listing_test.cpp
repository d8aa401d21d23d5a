// The lines of a LIST answer in the forms servers give them: each file's name, size and kind, and
// lines that cannot be read left out.

#include "platform/ftp_listing.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace strovia::platform {
namespace {

// One table row: the label that names the case when gtest prints it and in the generated test
// name, a raw LIST line, and the entry expected from it.
struct ListLine {
  const char* what;
  const char* line;
  std::optional<ListedEntry> entry;  // nothing: the line is left out
};

// Lets gtest print a failing row by its label instead of dumping the struct's bytes.
void PrintTo(const ListLine& line, std::ostream* out) { *out << line.what; }

class ListLines : public ::testing::TestWithParam<ListLine> {};

TEST_P(ListLines, GiveTheNameSizeAndKind) {
  const ListLine& c = GetParam();
  // Each line gets a CRLF ending appended, so every row is read as a one-line listing; the second
  // argument is false for every row.
  const std::vector<ListedEntry> entries = parseListing(std::string(c.line) + "\r\n", false);
  if (!c.entry) {
    // gtest evaluates the streamed message only when the check fails, that is when entries is not
    // empty, so front() is never reached on an empty vector.
    EXPECT_TRUE(entries.empty()) << entries.front().name;
    return;
  }
  // ASSERT rather than EXPECT, so entries[0] below is never read when the line gave no entry or
  // more than one.
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, c.entry->name);
  EXPECT_EQ(entries[0].folder, c.entry->folder);
  EXPECT_EQ(entries[0].size, c.entry->size);
  // Rows with a time of day or a year still expect no modified value.
  EXPECT_FALSE(entries[0].modified) << "a LIST time is never used";
}

// Builds a plain-file row: folder false, no time, the given size.
ListedEntry file(const char* name, std::uint64_t size) { return ListedEntry{name, false, std::nullopt, size}; }

// Names with spaces or date-like words ("Jan 2.zip") must come back whole; a DOS <DIR> gives a
// folder with no size, while a Unix folder keeps its 4096.
INSTANTIATE_TEST_SUITE_P(
    Forms, ListLines,
    ::testing::Values(
        ListLine{"Unix", "-rw-r--r--   1 owner    group        1234 Dec 14 17:10 part__1.zip", file("part__1.zip", 1234)},
        ListLine{"Unix, an older year", "-rw-r--r-- 1 owner group 1234 Dec 14  2025 old part.zip", file("old part.zip", 1234)},
        ListLine{"ISO date", "-rw-r--r--   1 owner    group        1234 2026-12-14 17:10 part__1.zip",
                 file("part__1.zip", 1234)},
        ListLine{"ISO date with seconds", "-rw-r--r-- 1 owner group 77 2026-12-14 17:10:05 a b.zip", file("a b.zip", 77)},
        ListLine{"no group column", "-rw-r--r--   1 owner        1234 Dec 14 17:10 part__1.zip", file("part__1.zip", 1234)},
        ListLine{"no group column, ISO date", "-rw-r--r-- 1 owner 1234 2026-12-14 17:10 part__1.zip",
                 file("part__1.zip", 1234)},
        ListLine{"numeric owner and group", "-rw-r--r-- 1 1000 1000 1234 Jan  2 09:00 Jan 2.zip", file("Jan 2.zip", 1234)},
        ListLine{"folder", "drwxr-xr-x 2 owner group 4096 Dec 14 17:10 backup", ListedEntry{"backup", true, std::nullopt, 4096}},
        ListLine{"DOS", "12-14-26  05:10PM             1234 part__1.zip", file("part__1.zip", 1234)},
        ListLine{"DOS folder", "12-14-26  05:10PM       <DIR>          backup", ListedEntry{"backup", true, std::nullopt, std::nullopt}},
        ListLine{"symbolic link", "lrwxrwxrwx 1 owner group 7 Dec 14 17:10 link -> target", std::nullopt},
        ListLine{"a date it cannot read", "-rw-r--r-- 1 owner group 1234 14.12.2026 17:10 part__1.zip", std::nullopt},
        ListLine{"no name", "-rw-r--r-- 1 owner group 1234 Dec 14 17:10", std::nullopt},
        ListLine{"a total line", "total 12", std::nullopt}),
    [](const ::testing::TestParamInfo<ListLine>& info) {
      // Turns the label into a camel-case test name: non-alphanumeric characters are dropped and
      // the next kept character is upper-cased, so "Unix, an older year" becomes
      // "UnixAnOlderYear".
      std::string name;
      bool upper = true;
      for (const char* c = info.param.what; *c; ++c) {
        // The cast keeps bytes above 127, such as UTF-8 in a label, from reaching isalnum as
        // negative values, which is undefined.
        if (std::isalnum(static_cast<unsigned char>(*c))) {
          name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
          upper = false;
        } else {
          upper = true;
        }
      }
      return name;
    });

}  // namespace
}  // namespace strovia::platform
