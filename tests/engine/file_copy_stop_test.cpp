// The Stop button in "File copy" mode, pressed while a large file is copied: that file's copy is
// finished and lands whole, no later file is copied, the copies made stay in the destination folder
// and count as backed up, the run ends stopped without moving the date of the last backup, and the
// next run copies the files that the stopped one did not reach (without the sub-folder structure,
// all but a second file of a name, which it names). Real files, the real copy into the destination
// folder and the real archive-state store.

#include "engine/backup_run_fixture.h"

#include "destinations/copies_ahead.h"
#include "destinations/file_copy.h"
#include "engine/files_not_backed_up.h"
#include "platform/event_pump.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace strovia::test {
namespace {

namespace fs = std::filesystem;

class FileCopyStop : public BackupRunTest {
 protected:
  void SetUp() override {
    BackupRunTest::SetUp();
    form->optBuMode(forms::kModeFileCopy).setValue(true);
    form->chkInclSubDirStruct.setValue(1);
    docs = sources / "docs";
    // The run copies a file this large on its own walk, not ahead of it.
    writeFile(docs / "1 small.txt", "one");
    writeFile(docs / "2 large.bin", randomBytes(12 << 20, 5));
    writeFile(docs / "3 small.txt", "three");
    writeFile(docs / "4 small.txt", "four");
    form->Copy_Now = [this](const std::string& file) {
      asked.push_back(fs::path(file).filename().string());
      inCopy = file;
      // The window events run at most once in a few milliseconds (platform/event_pump.cpp): a copy
      // made faster than that after the last pass would give the Stop no pass to be pressed in,
      // whatever ran before it. Waiting that long first lets the copy's first pass run them.
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      const bool copied = destinations::Copy_Now(file);
      inCopy.clear();
      return copied;
    };
  }
  void TearDown() override {
    destinations::copiesAhead().forget();
    BackupRunTest::TearDown();
  }

  fs::path copyOf(const std::string& name) const { return destination / (docs / name).relative_path(); }
  bool backedUp(const std::string& name) const { return !engine::archiveStateStore().archiveBitSet((docs / name).string()); }

  fs::path docs;
  std::vector<std::string> asked;
  std::string inCopy;
};

TEST_F(FileCopyStop, FinishesTheFileInHandCopiesNoOtherAndTheNextRunTakesTheRest) {
  const std::string dateBefore = form->lblLastBackupDate.Caption();
  // Stop is pressed when window events first run within the large file's copy.
  int pausesInLargeCopy = 0;
  const platform::ScopedPumpTask stop([&] {
    if (inCopy.ends_with("2 large.bin") && ++pausesInLargeCopy == 1) form->tbTools_ButtonClick(form->tbTools.Buttons("Stop"));
  });
  tick(docs);
  form->cmdBackUpNow();

  ASSERT_GE(pausesInLargeCopy, 1) << "Stop was pressed while the large file was copied";
  EXPECT_EQ(form->txtNews.Text(), "text 120") << "the run was stopped";
  EXPECT_EQ(asked, (std::vector<std::string>{"1 small.txt", "2 large.bin"})) << "no file is copied after the Stop";
  EXPECT_TRUE(readFile(copyOf("2 large.bin")) == readFile(docs / "2 large.bin")) << "the file in hand is copied whole";
  EXPECT_EQ(readFile(copyOf("1 small.txt")), "one");
  EXPECT_FALSE(fs::exists(copyOf("3 small.txt")));
  EXPECT_TRUE(backedUp("1 small.txt"));
  EXPECT_TRUE(backedUp("2 large.bin"));
  EXPECT_FALSE(backedUp("3 small.txt"));
  EXPECT_EQ(form->lblLastBackupDate.Caption(), dateBefore) << "the date of the last backup stays";

  asked.clear();
  form->cmdBackUpNow();
  EXPECT_EQ(asked, (std::vector<std::string>{"3 small.txt", "4 small.txt"})) << "the next run takes the rest";
  EXPECT_EQ(readFile(copyOf("4 small.txt")), "four");
}

// Without the sub-folder structure: a run stopped before it reached the second file of a name
// leaves the first file's copy under that name, and the next run names the second file as not
// backed up and keeps that copy.
TEST_F(FileCopyStop, AStoppedRunAndTheNextKeepTheNameForTheFirstFileOfIt) {
  form->chkInclSubDirStruct.setValue(0);
  const fs::path other = sources / "other";  // walked after docs
  writeFile(other / "1 small.txt", "the second file of the name");
  int pausesInLargeCopy = 0;
  const platform::ScopedPumpTask stop([&] {
    if (inCopy.ends_with("2 large.bin") && ++pausesInLargeCopy == 1)
      form->tbTools_ButtonClick(form->tbTools.Buttons("Stop"));
  });
  tick(docs);
  tick(other);
  form->cmdBackUpNow();

  ASSERT_GE(pausesInLargeCopy, 1) << "Stop was pressed while the large file was copied";
  EXPECT_EQ(form->txtNews.Text(), "text 120") << "the run was stopped";
  EXPECT_EQ(asked, (std::vector<std::string>{"1 small.txt", "2 large.bin"}));
  EXPECT_EQ(readFile(destination / "1 small.txt"), "one");
  EXPECT_EQ(engine::filesNotBackedUp(), 0) << "the second file of the name was not reached";

  asked.clear();
  form->cmdBackUpNow();
  EXPECT_EQ(asked, (std::vector<std::string>{"3 small.txt", "4 small.txt"})) << "the second file is not copied";
  EXPECT_EQ(readFile(destination / "1 small.txt"), "one");
  EXPECT_EQ(engine::filesNotBackedUp(), 1);
  const std::string named = "1 chosen file was not backed up (the first: " + (other / "1 small.txt").string();
  EXPECT_NE(form->txtNews.Text().find(named), std::string::npos) << form->txtNews.Text();
  EXPECT_TRUE(engine::archiveStateStore().archiveBitSet((other / "1 small.txt").string()));
}

}  // namespace
}  // namespace strovia::test
