// The run's figures count only the files of parts that reached a destination. Whichever way the
// part of a run ends undelivered (a Stop while it is written, at its delivery or during its
// encryption, a failed encryption, a destination that refuses the copy or is full, an FTP server
// that refuses it, a part gone from the temporary folder, an error before its delivery), "Files
// total", "Total size", "Archive size", "files in archive", the summary and the profile's
// statistics leave its files out; a part delivered before it still counts. Real files, the real
// ZIP component, cipher and delivery into the destination folder; the Stop forced at the
// delivery's pause point or at the cipher's progress.

#include "engine/backup_run_fixture.h"

#include "destinations/archive_delivery.h"
#include "destinations/ftp_upload.h"
#include "engine/run_totals.h"
#include "platform/event_pump.h"
#include "support/failing_io.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

namespace strovia::test {
namespace {

namespace fs = std::filesystem;
using engine::runState;

constexpr std::size_t kMegabyte = 1 << 20;
constexpr const char* kPassword = "figures";

// A window's run of a folder "docs" with a.txt (1 MB) and b.txt (2 MB), through the real delivery.
// The cases of the table below reach into the fixture: its members are public.
class RunFiguresTest : public BackupRunTest {
 public:
  using BackupRunTest::form;
  using BackupRunTest::root;
  using BackupRunTest::ui;

  void SetUp() override {
    BackupRunTest::SetUp();
    g_RunMode = false;  // the window's run: it writes the statistics
    docs = sources / "docs";
    writeFile(docs / "a.txt", letters(kMegabyte));
    writeFile(docs / "b.txt", letters(2 * kMegabyte));
    tick(docs);
    form->Zip_Copy = [this](bool cleanTemp, bool lastPart) {
      std::shared_ptr<void> fault;
      if (lastPart && inLastDelivery) fault = inLastDelivery(*this);
      return destinations::Zip_Copy(cleanTemp, lastPart);
    };
  }
  void TearDown() override {
    ::unsetenv("STROVIA_TEST_PAUSE");
    destinations::ftpServer().FTPcopy_files = nullptr;
    BackupRunTest::TearDown();
  }

  static std::string letters(std::size_t size) {
    std::string text(size, 'a');
    unsigned state = 7;
    for (char& c : text) c = static_cast<char>('a' + ((state = state * 1103515245u + 12345u) >> 27) % 16);
    return text;
  }

  void pressStop() { form->tbTools_ButtonClick(form->tbTools.Buttons("Stop")); }

  void encrypted() {
    form->chkEncrypt.setValue(1);
    form->txtEncryptPassword.setText(kPassword);
  }

  // Makes each write fail with `error` from the moment the part's copy to the destination begins.
  std::shared_ptr<void> failWritesOfTheCopy(int error) {
    struct Armed {
      controls::Observable::Subscription watch;
      std::optional<FailingIo> failing;
    };
    auto armed = std::make_shared<Armed>();
    armed->watch = form->txtNews.watch([this, error, raw = armed.get()](const controls::Change& change) {
      if (change.prop != controls::Prop::Refresh || raw->failing) return;
      if (form->txtNews.Text() == langText(kTextCopyingArchive)) raw->failing.emplace(fileio::Operation::Write, 0, error);
    });
    return armed;
  }

  // The FTP server as the only destination, or beside the folder; it takes each upload until
  // refuseUpload is set.
  void toTheServer(bool alone) {
    form->chkFTP.setValue(1);
    if (alone) form->chkDrive.setValue(0);
    form->txtFTPdir.setText("/backup");
    engine::destinationCalls().FTPListDirectory = [this](const std::string&, bool) {
      form->lstServerFiles.Clear();
      return true;
    };
    destinations::ftpServer().FTPcopy_files = [this](bool, const std::string&, const std::string&, bool, const auto&) {
      return !refuseUpload;
    };
  }

  fs::path docs;
  controls::Observable::Subscription watch;  // what a case watches during the whole run
  std::function<std::shared_ptr<void>(RunFiguresTest&)> inLastDelivery;
  bool refuseUpload = false;
};

// How the run's last part ends undelivered: `beforeRun` sets the profile up, `inLastDelivery`
// arms the fault as the last part's delivery begins; what it returns lives until that delivery
// has returned.
struct UndeliveredCase {
  const char* name;
  std::function<void(RunFiguresTest&)> beforeRun;
  std::function<std::shared_ptr<void>(RunFiguresTest&)> inLastDelivery;
};

void PrintTo(const UndeliveredCase& c, std::ostream* os) { *os << c.name; }

class RunFigures : public RunFiguresTest, public ::testing::WithParamInterface<std::tuple<UndeliveredCase, int>> {};

TEST_P(RunFigures, CountOnlyTheFilesOfPartsThatReachedADestination) {
  const auto& [c, parts] = GetParam();
  // With two parts, a.txt (1 MB) goes into the first, which is delivered, and b.txt into the last.
  form->txtMaxFiles.setText(parts == 1 ? "10000" : "1");
  if (c.beforeRun) c.beforeRun(*this);
  inLastDelivery = c.inLastDelivery;
  std::string firstPartSize;  // "Archive size" of the first part, as its only file went in
  const auto sizes = form->txtZipSize.watch([&](const controls::Change& change) {
    if (change.prop == controls::Prop::Text && firstPartSize.empty()) firstPartSize = form->txtZipSize.Text();
  });

  form->cmdBackUpNow();

  EXPECT_NE(form->txtNews.Text().rfind("text 121", 0), 0u) << "the run did not complete: " << form->txtNews.Text();
  const bool first = parts == 2;  // the first part was delivered
  EXPECT_EQ(form->txtTotalFiles.Text(), first ? "1" : "0");
  EXPECT_EQ(form->txtTotalSize.Text(), first ? "1.00" : "0");
  EXPECT_EQ(runState().TotalFiles, first ? 1 : 0);
  EXPECT_DOUBLE_EQ(runState().TotalUncompressed, first ? double(kMegabyte) : 0.0);
  EXPECT_EQ(form->txtAnzFiles.Text(), first ? "1" : "") << "files in archive";
  ASSERT_FALSE(firstPartSize.empty());
  EXPECT_EQ(form->txtZipSize.Text(), first ? firstPartSize : "") << "Archive size";
  const std::string summary = form->RtbNews1.Text();
  const std::string files = first ? "1" : "0";
  const std::string size = first ? "1.00" : "0";
  EXPECT_NE(summary.find("Files total : " + files + "\r\n"), std::string::npos) << summary;
  EXPECT_NE(summary.find("Total size  : " + size + " MBytes"), std::string::npos) << summary;
  EXPECT_EQ(statistic("lblTotalNumOfFiles"), first ? "1" : "0");
  EXPECT_EQ(statistic("lblTotalSizeOfArchives"), first ? "1" : "0");
  EXPECT_EQ(statistic("lblNumberOfBackups"), "1");
}

const UndeliveredCase kUndelivered[] = {
    {"StopWhileThePartIsWritten",
     [](RunFiguresTest& t) {
       // Once the last file is in, the part is abandoned before its delivery.
       t.watch = t.form->txtTotalFiles.watch([&t](const controls::Change& change) {
         if (change.prop == controls::Prop::Text && t.form->txtTotalFiles.Text() == "2") t.pressStop();
       });
     },
     nullptr},
    {"StopAtTheDelivery", nullptr,
     [](RunFiguresTest& t) -> std::shared_ptr<void> {
       const fs::path pause = t.root / "pause";
       fs::create_directories(pause);
       ::setenv("STROVIA_TEST_PAUSE", pause.c_str(), 1);
       auto task = std::make_shared<platform::ScopedPumpTask>([&t, pause] {
         if (!fs::exists(pause / "delivery.reached") || fs::exists(pause / "delivery.go")) return;
         t.pressStop();
         writeFile(pause / "delivery.go", "");
       });
       return std::shared_ptr<void>(task.get(), [task](void*) { ::unsetenv("STROVIA_TEST_PAUSE"); });
     }},
    {"StopWhileThePartIsEncrypted", [](RunFiguresTest& t) { t.encrypted(); },
     [](RunFiguresTest& t) -> std::shared_ptr<void> {
       return std::make_shared<controls::Observable::Subscription>(
           t.form->ProgressBar3.watch([&t](const controls::Change& change) {
             const bool encrypting = change.prop == controls::Prop::Value && t.form->ProgressBar3.Value() > 0;
             if (encrypting && !runState().g_StopRequested) t.pressStop();
           }));
     }},
    {"EncryptionFailed", [](RunFiguresTest& t) { t.encrypted(); },
     [](RunFiguresTest& t) -> std::shared_ptr<void> {
       t.form->txtEncryptPassword.setText("");  // cleared while the run went on
       return nullptr;
     }},
    {"DestinationReadOnly", nullptr, [](RunFiguresTest& t) { return t.failWritesOfTheCopy(EROFS); }},
    {"DestinationFull", nullptr,
     [](RunFiguresTest& t) {
       t.ui.answerNextBox(platform::vbCancel);  // no new medium
       return t.failWritesOfTheCopy(ENOSPC);
     }},
    {"FtpServerRefused",
     [](RunFiguresTest& t) { t.toTheServer(true); },
     [](RunFiguresTest& t) -> std::shared_ptr<void> {
       t.refuseUpload = true;
       return nullptr;
     }},
    {"PartGoneFromTheTemporaryFolder", nullptr,
     [](RunFiguresTest&) -> std::shared_ptr<void> {
       fs::remove(runState().g_ZipTempPath);
       return nullptr;
     }},
    {"ErrorBeforeTheDelivery", nullptr,
     [](RunFiguresTest&) -> std::shared_ptr<void> { throw Error(5, "the run broke before its delivery"); }},
};

INSTANTIATE_TEST_SUITE_P(Undelivered, RunFigures,
                         ::testing::Combine(::testing::ValuesIn(kUndelivered), ::testing::Values(1, 2)),
                         [](const ::testing::TestParamInfo<std::tuple<UndeliveredCase, int>>& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) == 1 ? "_OnlyPart" : "_AfterADeliveredPart");
                         });

// A part that reached the folder counts as backed up, although the server refused it: the run
// fails (the server lacks the part), but its files have a copy.
TEST_F(RunFiguresTest, APartThatReachedTheFolderButNotTheServerCounts) {
  toTheServer(false);
  refuseUpload = true;
  form->cmdBackUpNow();
  EXPECT_EQ(form->txtNews.Text().rfind("text 362", 0), 0u) << form->txtNews.Text();
  EXPECT_TRUE(fs::exists(destination / kPart1));
  EXPECT_EQ(form->txtTotalFiles.Text(), "2");
  EXPECT_EQ(form->txtTotalSize.Text(), "3.00");
  EXPECT_EQ(form->txtAnzFiles.Text(), "") << "\"Current archive\" names a part delivered to every destination";
  EXPECT_EQ(statistic("lblTotalNumOfFiles"), "2");
  EXPECT_EQ(statistic("lblTotalSizeOfArchives"), "3");
}

}  // namespace
}  // namespace strovia::test
