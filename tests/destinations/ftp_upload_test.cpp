// Uploads to a real FTP server (pyftpdlib on 127.0.0.1) that refuses renames in its own ways, and
// the clean-up of leftover uploads: the server's earlier copy is never lost, an upload still under
// way is never deleted, another profile's leftovers are left alone.

#include "destinations/ftp_fixture.h"
#include "destinations/inet_ftp.h"
#include "engine/archive_names.h"
#include "platform/internet_transfer.h"
#include "support/file_times.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>

namespace strovia::test {
namespace {

using A_Strovia_InetFTP::FTPcopy_files;
using namespace std::chrono_literals;

constexpr const char* kProfile = "Std";
constexpr const char* kToken = "0123456789abcdef";  // the token of an earlier run's names

std::string part(int number) { return "Std_Strovia_d_20050215__" + std::to_string(number) + ".zip"; }

// A name with a run's token in it, written with "*" in place of the token, so that names made by
// the run under test can be compared.
std::string withoutToken(const std::string& name) {
  for (const std::string mark : {".strovia-aside-", ".strovia-upload-"}) {
    const std::size_t at = name.find(mark);
    if (at != std::string::npos && name.size() >= at + mark.size() + 16 && name.front() != '.') {
      return name.substr(0, at + mark.size()) + "*" + name.substr(at + mark.size() + 16);
    }
  }
  return name;
}

class FtpUploadTest : public FtpTest {
 protected:
  void SetUp() override {
    FtpTest::SetUp();
    form->cmbProfiles.setText(kProfile);
  }

  fs::path folder() const { return server->root() / "backup"; }

  // A file in the server's folder, last changed `age` ago.
  void put(const std::string& name, const std::string& bytes, std::chrono::seconds age) const {
    writeFile(folder() / name, bytes);
    setModificationTime((folder() / name).string(), std::chrono::system_clock::now() - age);
  }

  // The server folder's files (names without tokens) and their contents.
  std::map<std::string, std::string> serverFolder() const {
    std::map<std::string, std::string> files;
    if (!fs::is_directory(folder())) return files;
    for (const auto& entry : fs::directory_iterator(folder())) {
      files[withoutToken(entry.path().filename().string())] = readFile(entry.path());
    }
    return files;
  }
};

TEST_F(FtpUploadTest, ARefusedRenameNeverCostsTheServersEarlierCopy) {
  struct Case {
    std::string what;
    FtpServerOptions options;
    bool earlierCopy;
    bool delivered;
    std::map<std::string, std::string> after;
    std::string shown;  // in the news box
  };
  FtpServerOptions noRenames;
  noRenames.refuseRnfr = true;
  FtpServerOptions noReplace;
  noReplace.noReplace = true;
  FtpServerOptions lockedUpload;  // the new file cannot be renamed, the earlier one can
  lockedUpload.refuseRntoFrom = "*.part";
  FtpServerOptions lockedUploadAndAside;  // neither the new file nor the aside copy can be renamed
  lockedUploadAndAside.refuseRntoFrom = "*.strovia-*";
  const std::string aside = part(4) + ".strovia-aside-*";
  const std::vector<Case> cases = {
      {"no renames at all", noRenames, true, false, {{part(4), "old copy"}}, "550: Renaming is not allowed."},
      {"no rename onto an existing name", noReplace, true, true, {{part(4), "new copy"}}, ""},
      {"the new file's rename refused, the earlier copy put back", lockedUpload, true, false,
       {{part(4), "old copy"}}, "553: The file is locked."},
      {"the put-back refused too: the aside copy stays and is named", lockedUploadAndAside, true, false,
       {{aside, "old copy"}}, "553: The file is locked.; the server's earlier copy of " + part(4) + " is kept as " +
                                  part(4) + ".strovia-aside-"},
      {"nothing to replace, the rename refused", lockedUpload, false, false, {}, "553: The file is locked."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    useServer(c.options);
    fs::create_directories(folder());
    if (c.earlierCopy) put(part(4), "old copy", 1h);
    form->RtbNews1.setText("");
    EXPECT_EQ(FTPcopy_files(false, localFile(part(4), "new copy"), part(4)), c.delivered);
    EXPECT_EQ(serverFolder(), c.after) << "only the temporary file is ever deleted";
    EXPECT_NE(form->RtbNews1.Text().find(c.shown), std::string::npos) << form->RtbNews1.Text();
  }
}

// A continued part replaces the server's file only while it is still the copy the run continued:
// the same size and time as the server gives them, asked for by name just before the rename.
TEST_F(FtpUploadTest, AContinuedPartReplacesOnlyTheCopyItContinued) {
  put(part(4), "the copy this run fetched", 1h);
  const platform::RemoteFile fetched = A_Strovia_InetFTP::FTPask_file(part(4));
  ASSERT_TRUE(fetched.present());
  EXPECT_EQ(fetched.size, std::optional<std::uint64_t>(25));
  EXPECT_TRUE(fetched.modified);
  EXPECT_TRUE(A_Strovia_InetFTP::FTPask_file(part(5)).absent());

  // Another run replaced it meanwhile with a copy of the same size: its time tells them apart.
  put(part(4), "the copy another run made", 10min);
  EXPECT_FALSE(FTPcopy_files(false, localFile(part(4), "the continuation"), part(4), true, fetched));
  EXPECT_TRUE(A_Strovia_InetFTP::Inet2().NameTaken());
  EXPECT_EQ(serverFolder(), (std::map<std::string, std::string>{{part(4), "the copy another run made"}}));

  // The copy as the server holds it now may be replaced.
  EXPECT_TRUE(FTPcopy_files(false, localFile(part(4), "the continuation"), part(4), true,
                            A_Strovia_InetFTP::FTPask_file(part(4))));
  EXPECT_EQ(serverFolder(), (std::map<std::string, std::string>{{part(4), "the continuation"}}));
}

TEST_F(FtpUploadTest, AnAsideCopyLeftByAFailedPutBackIsNotDeletedByTheNextRuns) {
  FtpServerOptions locked;
  locked.refuseRntoFrom = "*.strovia-*";
  useServer(locked);
  put(part(4), "old copy", 1h);
  EXPECT_FALSE(FTPcopy_files(false, localFile(part(4), "new copy"), part(4)));
  ASSERT_EQ(serverFolder(), (std::map<std::string, std::string>{{part(4) + ".strovia-aside-*", "old copy"}}));
  std::string aside;
  for (const auto& entry : fs::directory_iterator(folder())) aside = entry.path().filename().string();

  // The next runs, on the same folder through a server that renames as it should, days later.
  FtpServerOptions plain;
  plain.root = server->root();
  useServer(plain);
  setModificationTime((folder() / aside).string(), std::chrono::system_clock::now() - 72h);
  put(part(1) + ".strovia-upload-" + kToken + ".part", "an older run's leftover", 72h);
  ASSERT_TRUE(FTPcopy_files(false, localFile(part(4), "new copy"), part(4)));
  ASSERT_TRUE(FTPcopy_files(false, localFile(part(5), "next part"), part(5)));
  EXPECT_EQ(serverFolder(), (std::map<std::string, std::string>{{part(4) + ".strovia-aside-*", "old copy"},
                                                                {part(4), "new copy"},
                                                                {part(5), "next part"}}))
      << "the leftover upload went, the aside copy stays";
}

TEST_F(FtpUploadTest, OnlyThisProfilesLeftoversOlderThanAnHourAreRemoved) {
  struct Case {
    std::string what;
    FtpServerOptions options;
    bool oldFormListed;  // whether the server lists names that begin with "."
  };
  FtpServerOptions hidingDots;
  hidingDots.noMlsd = true;
  hidingDots.hideDotNames = true;
  const std::vector<Case> cases = {{"MLSD with its times", {}, true},
                                   {"LIST hiding dot names, times by MDTM", hidingDots, false}};
  const std::string token = kToken;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    useServer(c.options);
    const std::map<std::string, std::string> kept = {
        {part(2) + ".strovia-upload-fedcba9876543210.part", "an upload still under way"},
        {"Stdx_Strovia_d_20050215__1.zip.strovia-upload-" + token + ".part", "another profile's"},
        {".strovia-upload-Other_Strovia_d_20050215.zip.part", "another profile's, older form"},
        {"notes.txt.strovia-upload-" + token + ".part", "no part's"},
        {part(1) + ".strovia-aside-" + token, "an earlier copy set aside"},
    };
    const std::map<std::string, std::string> removed = {
        {part(1) + ".strovia-upload-" + token + ".part", "this profile's"},
        {part(1) + ".log.strovia-upload-" + token + ".part", "this profile's run log"},
    };
    const std::string oldForm = ".strovia-upload-" + part(3) + ".part";
    for (const auto& [name, bytes] : kept) put(name, bytes, 2h);
    for (const auto& [name, bytes] : removed) put(name, bytes, 2h);
    put(oldForm, "this profile's, older form", 2h);
    put(part(2) + ".strovia-upload-fedcba9876543210.part", "an upload still under way", 10min);
    const std::string oldFormUnderWay = ".strovia-upload-" + part(5) + ".part";
    put(oldFormUnderWay, "an upload of an older version still under way", 10min);

    ASSERT_TRUE(FTPcopy_files(false, localFile(part(4), "new part"), part(4)));
    std::map<std::string, std::string> expected;
    for (const auto& [name, bytes] : kept) expected[withoutToken(name)] = bytes;
    expected[part(4)] = "new part";
    expected[oldFormUnderWay] = "an upload of an older version still under way";
    if (!c.oldFormListed) expected[oldForm] = "this profile's, older form";
    EXPECT_EQ(serverFolder(), expected);
  }
}

TEST_F(FtpUploadTest, AnotherRunNeverDeletesAnUploadStillUnderWayAndSeesItsTemporaryName) {
  struct Case {
    std::string what;
    bool noMlsd;
  };
  for (const Case& c : std::vector<Case>{{"MLSD", false}, {"LIST hiding dot names", true}}) {
    SCOPED_TRACE(c.what);
    FtpServerOptions slow;
    slow.rate = 200000;
    slow.noMlsd = c.noMlsd;
    slow.hideDotNames = c.noMlsd;
    useServer(slow);
    fs::create_directories(folder());
    const std::string big(1000000, 'a');
    const std::string small = localFile(part(5), "the other run's");

    // Once this run's upload is under way (its temporary file on the server holds data), a second
    // run of the same profile, with a control of its own, lists the folder and uploads the next
    // part. Its listing shows the upload under way, so its clean-up meets it for certain.
    std::string running;  // the first upload's temporary name
    bool listedByOther = false;
    bool otherDelivered = false;
    std::thread otherRun([&] {
      const auto deadline = std::chrono::steady_clock::now() + 60s;
      while (running.empty() && std::chrono::steady_clock::now() < deadline) {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(folder(), ec)) {
          const std::string name = entry.path().filename().string();
          if (name.find("strovia-upload-") != std::string::npos && fs::file_size(entry.path(), ec) > 0) running = name;
        }
        if (running.empty()) std::this_thread::sleep_for(5ms);
      }
      if (running.empty()) return;
      platform::InternetTransfer other;
      other.URL = "127.0.0.1";
      other.RemotePort = server->port();
      other.UserName = "writer";
      other.Password = "w-secret";
      auto wait = [&] {
        while (other.StillExecuting()) {
        }
      };
      other.Execute({platform::FtpOperation::ChangeFolder, "backup"});
      wait();
      other.Execute({platform::FtpOperation::List});
      wait();
      std::string listing;
      for (std::string chunk = other.GetChunk(4096, platform::icString); !chunk.empty();
           chunk = other.GetChunk(4096, platform::icString)) {
        listing += chunk;
      }
      listedByOther = listing.find(running + "\r\n") != std::string::npos;
      platform::FtpRequest send{platform::FtpOperation::Send, part(5), small};
      send.matches = [](const std::string& name) { return engine::isPartOfProfile(name, kProfile); };
      other.Execute(send);
      wait();
      otherDelivered = !other.Failed();
    });
    const bool delivered = FTPcopy_files(false, localFile(part(4), big), part(4));
    otherRun.join();
    ASSERT_FALSE(running.empty()) << "the upload was never seen under way";
    EXPECT_TRUE(listedByOther) << "the temporary name is listed, also where dot names are hidden";
    EXPECT_TRUE(otherDelivered);
    EXPECT_TRUE(delivered) << "the upload under way was left alone";
    EXPECT_EQ(serverFolder(), (std::map<std::string, std::string>{{part(4), big}, {part(5), "the other run's"}}));
  }
}

}  // namespace
}  // namespace strovia::test
