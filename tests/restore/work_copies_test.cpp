// The decrypted work copies of the restore window: they go into a private folder of their own
// inside the temporary folder, which keeps its mode, and leave nothing behind.

#include "restore/work_copies.h"

#include "crypto/archive_key.h"
#include "crypto/cls_blowfish.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using strovia::restore::WorkCopies;
using strovia::test::makeTempDir;
using strovia::test::readFile;
using strovia::test::writeFile;

unsigned modeOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

fs::path encryptedArchive(const std::string& content, const std::string& password = "pw") {
  const fs::path folder = makeTempDir("cry");
  writeFile(folder / "plain.zip", content);
  EXPECT_TRUE(clsBlowfish().EncryptFile((folder / "plain.zip").string(), (folder / "a.cry").string(), true,
                                        strovia::crypto::archiveKey(password), false));
  return folder / "a.cry";
}

TEST(WorkCopies, GoIntoANewPrivateFolderAndLeaveTheSharedTemporaryFolderAsItWas) {
  const fs::path archive = encryptedArchive("the clear text");
  for (const unsigned shared : {01777u, 0755u}) {
    SCOPED_TRACE(shared);
    const fs::path temp = makeTempDir("temp");
    ASSERT_EQ(::chmod(temp.c_str(), shared), 0);
    writeFile(temp / "other.txt", "someone else's");
    {
      WorkCopies copies(temp.string());
      ASSERT_TRUE(copies.decrypt(archive.string(), "pw", "work.zip"));
      const fs::path copy = copies.pathOf("work.zip");
      EXPECT_EQ(readFile(copy), "the clear text");
      EXPECT_EQ(copy.parent_path().parent_path(), temp);
      EXPECT_EQ(modeOf(copy.parent_path()), 0700u);
      EXPECT_EQ(modeOf(copy) & 077, 0u);
      EXPECT_EQ(modeOf(temp), shared) << "the temporary folder keeps its mode";
      EXPECT_TRUE(copies.made("work.zip"));
    }
    // The copy and its private folder are gone; the rest of the folder is untouched.
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(temp)) left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"other.txt"});
    EXPECT_EQ(modeOf(temp), shared);
  }
}

// Runs no longer encrypt without a password, but archives written so before still open with an
// empty password box.
TEST(WorkCopies, AnArchiveWrittenWithAnEmptyPasswordStillOpens) {
  const fs::path archive = encryptedArchive("written before", "");
  WorkCopies copies(makeTempDir("temp").string());
  EXPECT_FALSE(copies.decrypt(archive.string(), "pw", "work.zip"));
  ASSERT_TRUE(copies.decrypt(archive.string(), "", "work.zip"));
  EXPECT_EQ(readFile(copies.pathOf("work.zip")), "written before");
}

TEST(WorkCopies, AMissingTemporaryFolderIsMadePrivateAndAFailedDecryptionLeavesNothing) {
  const fs::path temp = makeTempDir("missing") / "temp_qvz";
  WorkCopies copies(temp.string());
  EXPECT_FALSE(copies.decrypt(encryptedArchive("x").string(), "wrong", "work.zip"));
  EXPECT_EQ(modeOf(temp), 0700u);
  copies.removeAll();
  EXPECT_TRUE(fs::is_empty(temp));
}

}  // namespace
