/*
 * Checks how the text of a mask box becomes a list of upper-cased masks, and how such a list fills
 * a numbered mask table. Each case of the first test pairs a text and the file-mask switch with
 * the masks it should give. The second test shows the fifty-mask cap in both the parser and the
 * table, whose slots are read from 1 up.
 */
#include "profiles/mask_lists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "profiles/mask_tables.h"

namespace {

using strovia::profiles::MaskTable;
using strovia::profiles::parseMaskList;
using strovia::profiles::storeMasks;
using Masks = std::vector<std::string>;

TEST(MaskLists, ParseTheBoxesTextIntoMasks) {
  struct Case {
    std::string text;
    bool fileMasks;
    Masks masks;
  };
  // The cases fix the separator order: a comma splits when there is one, otherwise a blank,
  // otherwise a semicolon. With file masks a bare word such as tmp gains a "*." prefix, while
  // "*.tmp" and "@*.zip" keep their form.
  const std::vector<Case> cases = {
      {"", true, {}},
      {"*.tmp,*.bak", true, {"*.TMP", "*.BAK"}},
      {"*.tmp, *.bak", true, {"*.TMP", "*.BAK"}},
      {"*.tmp;*.bak", true, {"*.TMP", "*.BAK"}},
      {"*.tmp *.bak", true, {"*.TMP", "*.BAK"}},
      {"tmp,bak", true, {"*.TMP", "*.BAK"}},
      {"backup,temp,test", false, {"BACKUP", "TEMP", "TEST"}},
      {"a b,c", true, {"*.A B", "*.C"}},  // the comma decides: the blank stays in the mask
      {"*.tmp,", true, {"*.TMP"}},        // a separator at the end adds nothing
      {"a,,b", true, {"*.A", "*.B"}},
      {"a,,,b", true, {"*.A", "*.", "*.B"}},
      {"a, ,b", true, {"*.A", "*.", "*.B"}},
      {",,x", true, {"*.", "*.X"}},
      {",,x", false, {"", "X"}},
      {"a ,b", true, {"*.A ", "*.B"}},
      {"a;b c", true, {"*.A;B", "*.C"}},  // without a comma the blank decides
      {"@*.zip", true, {"@*.ZIP"}},
      {"*.swp,*.sys,*.exe", true, {"*.SWP", "*.SYS", "*.EXE"}},
      {"Ünïcode,ß", true, {"*.ÜNïCODE", "*.ß"}},  // only ASCII letters change case
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parseMaskList(c.text, c.fileMasks), c.masks) << "'" << c.text << "' fileMasks " << c.fileMasks;
  }
}

TEST(MaskLists, TakeTheFirstFiftyMasks) {
  std::string sixty;
  for (int i = 1; i <= 60; ++i) sixty += (i > 1 ? "," : "") + std::string("m") + std::to_string(i);
  const Masks masks = parseMaskList(sixty, false);
  ASSERT_EQ(masks.size(), 50u);
  EXPECT_EQ(masks.front(), "M1");
  EXPECT_EQ(masks.back(), "M50");

  MaskTable table;
  // Sixty-one masks still store only fifty, with the fiftieth in slot 50.
  storeMasks(table, parseMaskList(sixty + ",m61", false));
  EXPECT_EQ(table.count, 50);
  EXPECT_EQ(table.mask[50], "M50");
  storeMasks(table, parseMaskList("a,b", false));  // a shorter list after a longer one
  EXPECT_EQ(table.count, 2);
  EXPECT_EQ(table.mask[1], "A");
  EXPECT_EQ(table.mask[2], "B");
}

}  // namespace
