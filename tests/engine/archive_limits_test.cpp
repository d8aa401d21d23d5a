/*
 * Tests the archive limits read from the form. checkArchiveLimits checks the maximum part size and
 * the member count, and shows one critical box and returns false when either cannot work.
 * readArchiveLimits turns accepted text into bytes and a member count.
 */
#include "engine/archive_limits.h"

#include "ui/main_form_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace strovia;

class ArchiveLimitsTest : public test::MainFormTest {
 protected:
  void SetUp() override {
    MainFormTest::SetUp();
    // The texts of this module lie beyond the fixture's table.
    for (std::size_t n = g_LangText.size(); n < 400; ++n) g_LangText.push_back("text " + std::to_string(n));
  }
};

// Sizes from 0.5 to 2047 pass and 2048 fails. Member counts from 1 to 65534 pass and 65535 fails.
// Empty, blank, non-numeric, zero and negative text fails, and so does the fractional count 0.4. A
// bad size expects message 341, a bad count 342, and each box is answered OK before the call.
TEST_F(ArchiveLimitsTest, LimitsThatCannotWorkAreRefusedUpFront) {
  struct Case {
    const char* size;
    const char* files;
    bool accepted;
    const char* message;
  } cases[] = {
      {"700", "10000", true, ""},
      {"1", "1", true, ""},
      {"0.5", "65534", true, ""},
      {"2047", "1000", true, ""},
      {"0", "1000", false, "text 341"},
      {"", "1000", false, "text 341"},
      {"   ", "1000", false, "text 341"},
      {"seven", "1000", false, "text 341"},
      {"-5", "1000", false, "text 341"},
      {"2048", "1000", false, "text 341"},
      {"700", "0", false, "text 342"},
      {"700", "", false, "text 342"},
      {"700", "many", false, "text 342"},
      {"700", "0.4", false, "text 342"},
      {"700", "-1", false, "text 342"},
      {"700", "65535", false, "text 342"},
  };
  for (const auto& c : cases) {
    form->txtMaxZIPsize.setText(c.size);
    form->txtMaxFiles.setText(c.files);
    ui.clear();
    if (!c.accepted) ui.answerNextBox(platform::vbOK);
    EXPECT_EQ(engine::checkArchiveLimits(), c.accepted) << c.size << " / " << c.files;
    if (c.accepted) {
      EXPECT_TRUE(ui.boxes().empty());
    } else {
      ASSERT_EQ(ui.boxes().size(), 1u) << c.size << " / " << c.files;
      EXPECT_EQ(ui.boxes()[0].prompt, c.message);
      EXPECT_EQ(ui.boxes()[0].title, "text 16");
      EXPECT_EQ(ui.boxes()[0].style, platform::vbCritical);
      EXPECT_EQ(ui.unexpectedCount(), 0);
    }
  }
}

TEST_F(ArchiveLimitsTest, LimitsInBytesAndMembers) {
  form->txtMaxZIPsize.setText("100");
  form->txtMaxFiles.setText("1000");
  const auto limits = engine::readArchiveLimits();
  ASSERT_TRUE(limits);
  // The size is read in mebibytes: 100 × 1024 × 1024 = 104857600 bytes.
  EXPECT_DOUBLE_EQ(limits->maxZipSize, 104857600.0);
  EXPECT_EQ(limits->maxFiles, 1000);
}

}  // namespace
