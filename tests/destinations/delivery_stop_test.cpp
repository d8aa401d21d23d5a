// The Stop button pressed once a part's copy to a destination has begun (its copy into the
// destination folder, or its upload to the FTP server): that copy is not broken off, the part
// arrives whole, and the delivery ends when the copy ends. No further copy begins: with the folder
// and the server ticked, a part stopped during its copy into the folder is not uploaded and its
// files keep their archive bits, so the next run takes them again. Real files, the real ZIP
// component and the real copy into the destination folder; the upload is the FTP module's seam.

#include "common/text_ids.h"
#include "destinations/archive_delivery.h"
#include "destinations/ftp_upload.h"
#include "delivery_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace strovia::test {
namespace {

namespace fs = std::filesystem;
using engine::runState;

constexpr const char* kStoppedPart = "Standard_Strovia_d_20000315__1.zip";

struct StopDuringCopyCase {
  const char* name;
  bool folder;         // "local or network drive" ticked
  bool server;         // the FTP server ticked
  int stopAt;          // the status text shown when Stop is pressed: the copy or the upload begins
  bool inFolder;       // the part is whole in the destination folder afterwards
  bool uploaded;       // the part and its run log went to the server
  bool delivered;      // the delivery reports the part delivered and its files backed up
};

void PrintTo(const StopDuringCopyCase& c, std::ostream* out) { *out << c.name; }

class AStopOnceACopyHasBegun : public DeliveryTest, public ::testing::WithParamInterface<StopDuringCopyCase> {
 protected:
  void TearDown() override {
    destinations::ftpServer().FTPcopy_files = nullptr;
    DeliveryTest::TearDown();
  }
};

TEST_P(AStopOnceACopyHasBegun, LetsThatCopyEndWholeAndBeginsNoOther) {
  const StopDuringCopyCase& c = GetParam();
  form->chkWriteLog.setValue(1);
  form->chkFTP.setValue(c.server ? 1 : 0);  // first: unticking the only destination ticks the folder again
  form->chkDrive.setValue(c.folder ? 1 : 0);
  form->txtFTPdir.setText("backup");
  const std::string source = sourceFile("data.txt", std::string(300000, 'x') + "the data to keep");
  const std::string archive = makePart(kStoppedPart, source);
  std::vector<std::string> uploads;
  destinations::ftpServer().FTPcopy_files = [&](bool, const std::string& local, const std::string& remote, bool, const auto&) {
    uploads.push_back(remote + (readFile(local).starts_with("PK") ? " (archive)" : ""));
    return true;
  };
  const std::string stopText = langText(c.stopAt);
  const auto stopping = form->txtNews.watch([&](const controls::Change& change) {
    if (change.prop == controls::Prop::Text && form->txtNews.Text() == stopText) runState().g_StopRequested = true;
  });

  EXPECT_EQ(destinations::Zip_Copy(true, true), c.delivered);

  ASSERT_TRUE(runState().g_StopRequested) << "the copy began";
  const fs::path inFolder = fs::path(dest) / kStoppedPart;
  EXPECT_EQ(fs::exists(inFolder), c.inFolder);
  if (c.inFolder) {
    EXPECT_TRUE(readFile(inFolder) == archive) << "the part arrived whole";
    EXPECT_EQ(runProgram({"unzip", "-tq", inFolder.string()}), 0);
  }
  const std::vector<std::string> bothUploaded{std::string(kStoppedPart) + " (archive)", std::string(kStoppedPart) + ".log"};
  EXPECT_EQ(uploads, c.uploaded ? bothUploaded : std::vector<std::string>{});
  EXPECT_EQ(!engine::archiveStateStore().archiveBitSet(source), c.delivered)
      << "the files of a part that reached every destination are backed up; the others are taken again";
  EXPECT_FALSE(runState().deliveryFailed) << "a Stop is no failure";
  EXPECT_TRUE(ui.boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Destinations, AStopOnceACopyHasBegun,
    ::testing::Values(StopDuringCopyCase{"DuringTheCopyIntoTheFolder", true, false, kTextCopyingArchive, true, false, true},
                      StopDuringCopyCase{"DuringTheUpload", false, true, kTextUploading, false, true, true},
                      StopDuringCopyCase{"DuringTheUploadAfterTheFolder", true, true, kTextUploading, true, true, true},
                      StopDuringCopyCase{"DuringTheCopyIntoTheFolderBeforeTheUpload", true, true, kTextCopyingArchive,
                                         true, false, false}),
    [](const ::testing::TestParamInfo<StopDuringCopyCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace strovia::test
