/*
 * Tests the file form of clsBlowfish. EncryptFile turns an archive into a container of its length
 * plus 12, rounded up to 8, in raw or hex form, and DecryptFile turns it back. When a call fails
 * (wrong key, damaged input, refused input or an injected disk fault), it returns false, leaves
 * any existing output as it was and leaves no extra file in the folder. Each test gets a fresh
 * temporary folder, a fresh error log and an archive key for "s3cret". The tests check which step
 * of EncryptFile or DecryptFile logs a failure and how lastFailure classifies it. The Python
 * reference checks the format in both directions.
 */
#include "common/log_capture.h"  // tests/common: a fresh error log per test
#include "crypto/archive_key.h"
#include "crypto/cls_blowfish.h"
#include "platform/event_pump.h"
#include "reference_script.h"
#include "support/failing_io.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <numeric>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using strovia::fileio::Operation;
using strovia::test::randomBytes;
using strovia::test::readFile;
using strovia::test::writeFile;

namespace {

// Sizes near it cross whole-MiB points: kMiB - 12 gives a container of exactly one MiB, while kMiB
// - 11 gives kMiB + 8.
constexpr std::size_t kMiB = 1 << 20;

// Each test object makes its own folder, so folderNames only sees that test's files.
class CryContainer : public strovia::test::FreshErrorLog {
 protected:
  fs::path dir = strovia::test::makeTempDir("cry");
  const std::string key = strovia::crypto::archiveKey("s3cret");

  std::string path(const std::string& name) const { return (dir / name).string(); }

  // overwrite is always true here; hex selects the form with two digits per byte.
  bool encrypt(const std::string& in, const std::string& out, const std::string& withKey, bool hex = false) {
    return clsBlowfish().EncryptFile(in, out, true, withKey, hex);
  }
  bool decrypt(const std::string& in, const std::string& out, const std::string& withKey, bool hex = false) {
    return clsBlowfish().DecryptFile(in, out, true, withKey, hex);
  }

  // Starts the error log afresh within a test.
  void resetLog() { FreshErrorLog::SetUp(); }

  // How many error lines name `place` at `step`.
  static int reportsAt(const std::string& place, long step) {
    int count = 0;
    // A line counts only when place and step stand as separate double-space-delimited fields, e.g.
    // "  EncryptFile of Klassenmodul clsBlowfish  3  ". That way step 3 does not match a step 35.
    for (const auto& line : logLines())
      if (line.find("  " + place + "  " + std::to_string(step) + "  ") != std::string::npos) ++count;
    return count;
  }

  // Names in the folder, to show that no temporary file is left behind.
  std::vector<std::string> folderNames() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    // Sorting makes the comparison with fixed lists independent of directory order.
    std::sort(names.begin(), names.end());
    return names;
  }
};

// Worked sizes: 16 + 12 = 28 rounds up to 32, and 0 + 12 = 12 rounds up to 16.
TEST_F(CryContainer, SizeIsArchivePlus12RoundedUpToEight) {
  const std::pair<std::size_t, std::uintmax_t> cases[] = {{0, 16},  {1, 16},  {4, 16},  {5, 24},
                                                          {12, 24}, {13, 32}, {16, 32}, {100, 112}};
  for (const auto& [archiveSize, containerSize] : cases) {
    writeFile(path("a.zip"), randomBytes(archiveSize, 1));
    ASSERT_TRUE(encrypt(path("a.zip"), path("a.zip.cry"), key));
    EXPECT_EQ(fs::file_size(path("a.zip.cry")), containerSize) << archiveSize;
    ASSERT_TRUE(decrypt(path("a.zip.cry"), path("back.zip"), key));
    EXPECT_EQ(fs::file_size(path("back.zip")), archiveSize);
  }
}

TEST_F(CryContainer, RandomFilesRoundTripAcrossBufferBoundaries) {
  const std::size_t sizes[] = {0, 1, 7, 8, 4083, kMiB - 12, kMiB - 11, kMiB + 1, 3 * kMiB + 5};
  for (const std::size_t size : sizes) {
    const std::string original = randomBytes(size, static_cast<unsigned>(size));
    writeFile(path("a.zip"), original);
    ASSERT_TRUE(encrypt(path("a.zip"), path("a.zip.cry"), key)) << size;
    EXPECT_EQ(fs::file_size(path("a.zip.cry")), (size + 12 + 7) / 8 * 8);
    ASSERT_TRUE(decrypt(path("a.zip.cry"), path("back.zip"), key)) << size;
    EXPECT_TRUE(readFile(path("back.zip")) == original) << size;
  }
  // Only three names are left after every size, so no working file stays behind.
  EXPECT_EQ(folderNames(), (std::vector<std::string>{"a.zip", "a.zip.cry", "back.zip"}));
}

TEST_F(CryContainer, TwoContainersOfOneArchiveDifferAndBothDecrypt) {
  const std::string original = randomBytes(5000, 2);
  writeFile(path("a.zip"), original);
  ASSERT_TRUE(encrypt(path("a.zip"), path("1.cry"), key));
  ASSERT_TRUE(encrypt(path("a.zip"), path("2.cry"), key));
  EXPECT_EQ(fs::file_size(path("1.cry")), fs::file_size(path("2.cry")));
  // The containers have the same size but differ in content, because each starts from its own
  // random block.
  EXPECT_NE(readFile(path("1.cry")), readFile(path("2.cry")));
  ASSERT_TRUE(decrypt(path("1.cry"), path("1.zip"), key));
  ASSERT_TRUE(decrypt(path("2.cry"), path("2.zip"), key));
  EXPECT_EQ(readFile(path("1.zip")), original);
  EXPECT_EQ(readFile(path("2.zip")), original);
}

// The file figures match the in-memory stream: 0 and 4 bytes both make a 16-byte container, and
// 844 bytes make 856. Encrypting runs first in each round, so decrypting reads the a.cry written
// just before.
TEST_F(CryContainer, ProgressMatchesTheCipherStreamFigures) {
  std::vector<std::int32_t> every(100);
  std::iota(every.begin(), every.end(), 0);
  every.push_back(100);
  const std::pair<std::size_t, std::vector<std::int32_t>> cases[] = {
      {0, {0, 50, 100}}, {4, {0, 50, 100}}, {12, {0, 33, 66, 100}}, {844, every}, {2 * kMiB + 3, every}};
  for (const auto& [size, expected] : cases) {
    writeFile(path("a.zip"), randomBytes(size, 3));
    for (const bool encrypting : {true, false}) {
      std::vector<std::int32_t> seen;
      clsBlowfish cipher;
      cipher.setProgressHandler([&](std::int32_t percent) { seen.push_back(percent); });
      ASSERT_TRUE(encrypting ? cipher.EncryptFile(path("a.zip"), path("a.cry"), true, key, false)
                             : cipher.DecryptFile(path("a.cry"), path("b.zip"), true, key, false));
      EXPECT_EQ(seen, expected) << size << (encrypting ? " encrypting" : " decrypting");
    }
  }
}

// An 8 MiB archive gives many blocks. The pump backend counts passes, and the progress handler
// counts reports strictly between 0 and 100 that came after some pass.
TEST_F(CryContainer, WindowEventsRunWhileALargeFileIsEncrypted) {
  writeFile(path("a.zip"), randomBytes(8 * kMiB, 9));
  int passes = 0;
  int passesDuringProgress = 0;
  strovia::platform::setEventPumpBackend([&] { ++passes; });
  clsBlowfish cipher;
  cipher.setProgressHandler([&](std::int32_t percent) {
    if (percent > 0 && percent < 100 && passes > 0) ++passesDuringProgress;
  });
  const bool encrypted = cipher.EncryptFile(path("a.zip"), path("a.cry"), true, key, false);
  // The backend is cleared before the checks, so a failed expectation cannot leave it pointing at
  // this test's locals.
  strovia::platform::setEventPumpBackend(nullptr);
  EXPECT_TRUE(encrypted);
  EXPECT_GE(passes, 2);  // pumped between blocks, not only at the end
  EXPECT_GT(passesDuringProgress, 0);
}

TEST_F(CryContainer, WrongPasswordGivesFalseAndNoOutput) {
  writeFile(path("a.zip"), randomBytes(70000, 4));
  ASSERT_TRUE(encrypt(path("a.zip"), path("a.cry"), key));
  EXPECT_FALSE(decrypt(path("a.cry"), path("new.zip"), strovia::crypto::archiveKey("wrong")));
  EXPECT_FALSE(fs::exists(path("new.zip")));

  // An archive already at the output path is kept as it was.
  writeFile(path("old.zip"), "previous archive");
  // A key that differs from the right one in one character still fails, and the old archive stays.
  EXPECT_FALSE(decrypt(path("a.cry"), path("old.zip"), strovia::crypto::archiveKey("t3cret")));
  EXPECT_TRUE(readFile(path("old.zip")) == "previous archive");
  EXPECT_EQ(folderNames(), (std::vector<std::string>{"a.cry", "a.zip", "old.zip"}));
  EXPECT_TRUE(logLines().empty());  // the caller tells the user; nothing failed in the program
}

TEST_F(CryContainer, DamagedContainersGiveFalseAndNoOutput) {
  const std::string original = randomBytes(3000, 5);
  writeFile(path("a.zip"), original);
  ASSERT_TRUE(encrypt(path("a.zip"), path("a.cry"), key));
  const std::string container = readFile(path("a.cry"));
  std::string lengthFlipped = container;
  // Byte 9 lies in the second 8-byte block.
  lengthFlipped[9] = static_cast<char>(lengthFlipped[9] ^ 0x40);  // in the block of the length field
  const std::string damaged[] = {
      "",
      container.substr(0, 8),
      container.substr(0, container.size() - 8),  // one block short: the length no longer fits
      container.substr(0, container.size() - 3),  // not whole blocks
      container + std::string(8, '\0'),
      lengthFlipped,
  };
  // All damaged inputs reuse d.cry, so d.zip must be absent after each one.
  for (const std::string& bytes : damaged) {
    writeFile(path("d.cry"), bytes);
    EXPECT_FALSE(decrypt(path("d.cry"), path("d.zip"), key)) << bytes.size();
    EXPECT_FALSE(fs::exists(path("d.zip"))) << bytes.size();
  }
}

// Why a decryption failed, as the reader met it. A container whose stored length does not fit is
// cut short when its first blocks decrypt into the start of a ZIP archive longer than the file (the
// key is right); otherwise it decrypts into no archive: no wrong key among many passes for a right
// one, and bytes that are no container of an archive are no archive either.
TEST_F(CryContainer, AFailedDecryptionSaysWhy) {
  using strovia::crypto::CryFailureKind;
  // The archive begins with the ZIP signature, so its first decrypted blocks read as the start of
  // an archive.
  const std::string zip = "PK\x03\x04" + randomBytes(5000, 9);
  writeFile(path("a.zip"), zip);
  ASSERT_TRUE(encrypt(path("a.zip"), path("a.cry"), key));
  const std::string container = readFile(path("a.cry"));
  // For a 5004-byte archive the container is 5016 bytes, so cutting 3 gives "it holds 5013 of its
  // 5016 bytes".
  const std::string holds = " of its " + std::to_string(container.size()) + " bytes";
  // Random bytes without the signature make a container that decrypts to no archive, even when cut
  // short.
  writeFile(path("other.zip"), randomBytes(5000, 10));
  ASSERT_TRUE(encrypt(path("other.zip"), path("other.cry"), key));
  struct Case {
    const char* what;
    std::string bytes;
    CryFailureKind kind;
    std::string reason;
  };
  // Sixteen bytes still count as cut short because they show the archive start. At 8 or 0 bytes,
  // below the 16-byte minimum, the reason is fixed. An extra zero block leaves the file longer
  // than the stored length needs, so the result is NoArchive with an empty reason.
  const Case cases[] = {
      {"3 bytes short", container.substr(0, container.size() - 3), CryFailureKind::CutShort,
       "it holds " + std::to_string(container.size() - 3) + holds},
      {"8 bytes short", container.substr(0, container.size() - 8), CryFailureKind::CutShort,
       "it holds " + std::to_string(container.size() - 8) + holds},
      {"only its first two blocks", container.substr(0, 16), CryFailureKind::CutShort, "it holds 16" + holds},
      {"one block", container.substr(0, 8), CryFailureKind::CutShort,
       "it holds 8 bytes, fewer than any encrypted archive"},
      {"empty", "", CryFailureKind::CutShort, "it holds 0 bytes, fewer than any encrypted archive"},
      {"a block too many", container + std::string(8, '\0'), CryFailureKind::NoArchive, ""},
      {"no archive inside, cut short", readFile(path("other.cry")).substr(0, 1000), CryFailureKind::NoArchive, ""},
  };
  for (const Case& c : cases) {
    writeFile(path("d.cry"), c.bytes);
    clsBlowfish cipher;
    EXPECT_FALSE(cipher.DecryptFile(path("d.cry"), path("d.zip"), true, key, false)) << c.what;
    EXPECT_EQ(cipher.lastFailure().kind, c.kind) << c.what;
    EXPECT_EQ(cipher.lastFailure().reason, c.reason) << c.what;
  }
  writeFile(path("d.cry"), container.substr(0, container.size() - 8));
  // With 300 wrong keys, neither the full container nor the cut one may be taken as cut short: a
  // wrong key must give NoArchive.
  for (int i = 0; i < 300; ++i) {
    clsBlowfish cipher;
    const std::string wrong = strovia::crypto::archiveKey("wrong " + std::to_string(i));
    EXPECT_FALSE(cipher.DecryptFile(path("a.cry"), path("d.zip"), true, wrong, false));
    EXPECT_EQ(cipher.lastFailure().kind, CryFailureKind::NoArchive) << i;
    EXPECT_FALSE(cipher.DecryptFile(path("d.cry"), path("d.zip"), true, wrong, false));
    EXPECT_EQ(cipher.lastFailure().kind, CryFailureKind::NoArchive) << "cut short, key " << i;
  }

  // What the reader and the writer meet on the disk.
  struct Fault {
    int error;
    CryFailureKind kind;
  };
  // The first write fails with the given errno. Full-disk and quota errors count as NoRoom,
  // read-only and permission errors as NotWritable, and the reason is the system's text for that
  // errno.
  for (const auto& [error, kind] : {Fault{ENOSPC, CryFailureKind::NoRoom}, Fault{EDQUOT, CryFailureKind::NoRoom},
                                    Fault{EROFS, CryFailureKind::NotWritable}, Fault{EACCES, CryFailureKind::NotWritable}}) {
    strovia::test::FailingIo failing(Operation::Write, 1, error);
    clsBlowfish cipher;
    EXPECT_FALSE(cipher.DecryptFile(path("a.cry"), path("d.zip"), true, key, false));
    EXPECT_EQ(cipher.lastFailure().kind, kind) << error;
    EXPECT_EQ(cipher.lastFailure().reason, std::generic_category().message(error));
  }
  // A missing input gives NotReadable. A later success on the same object resets the kind to None.
  clsBlowfish cipher;
  EXPECT_FALSE(cipher.DecryptFile(path("gone.cry"), path("d.zip"), true, key, false));
  EXPECT_EQ(cipher.lastFailure().kind, CryFailureKind::NotReadable);
  ASSERT_TRUE(cipher.DecryptFile(path("a.cry"), path("d.zip"), true, key, false));
  EXPECT_EQ(cipher.lastFailure().kind, CryFailureKind::None) << "a success clears the failure before it";
}

TEST_F(CryContainer, SamePathIsReplacedByItsEncryptedAndDecryptedForm) {
  const std::string original = randomBytes(kMiB + 100, 6);
  writeFile(path("a.zip"), original);
  ASSERT_TRUE(encrypt(path("a.zip"), path("a.zip"), key));
  // 100 + 12 = 112 is already a multiple of 8, so the container is kMiB + 112.
  EXPECT_EQ(fs::file_size(path("a.zip")), kMiB + 112);
  EXPECT_NE(readFile(path("a.zip")).substr(100, 100), original.substr(100, 100));
  ASSERT_TRUE(decrypt(path("a.zip"), path("a.zip"), key));
  EXPECT_TRUE(readFile(path("a.zip")) == original);
  EXPECT_EQ(folderNames(), (std::vector<std::string>{"a.zip"}));
}

TEST_F(CryContainer, OverwriteFalseLeavesAnExistingOutputAlone) {
  writeFile(path("a.zip"), "archive");
  writeFile(path("a.cry"), "existing");
  int progressEvents = 0;
  clsBlowfish cipher;
  cipher.setProgressHandler([&](std::int32_t) { ++progressEvents; });
  // With overwrite false both calls refuse the existing a.cry before any progress is reported.
  EXPECT_FALSE(cipher.EncryptFile(path("a.zip"), path("a.cry"), false, key, false));
  EXPECT_FALSE(clsBlowfish().DecryptFile(path("a.zip"), path("a.cry"), false, key, false));
  EXPECT_EQ(readFile(path("a.cry")), "existing");
  EXPECT_EQ(progressEvents, 0);
}

TEST_F(CryContainer, FailingReadWriteOrRenameKeepsTheOldOutput) {
  const std::string original = randomBytes(3 * kMiB, 7);
  writeFile(path("a.zip"), original);
  ASSERT_TRUE(encrypt(path("a.zip"), path("good.cry"), key));
  const std::string goodContainer = readFile(path("good.cry"));
  struct Fault {
    Operation operation;
    int nth;
    long step;  // the step of EncryptFile that reports it
  };
  // The 3 MiB archive needs several reads and writes, so a 3rd write and a 2nd read happen. A read
  // fault is expected in the log at step 3; write and rename faults at step 5.
  const Fault faults[] = {{Operation::Write, 1, 5}, {Operation::Write, 3, 5}, {Operation::Read, 2, 3}, {Operation::Rename, 1, 5}};
  for (const auto& [operation, nth, step] : faults) {
    // Clearing the log for each fault lets reportsAt count only this fault's report.
    resetLog();
    {
      strovia::test::FailingIo failing(operation, nth);
      EXPECT_FALSE(encrypt(path("a.zip"), path("good.cry"), key));
      // The count shows that the injected fault was actually reached.
      EXPECT_GE(failing.count(), nth);
    }
    EXPECT_EQ(reportsAt("EncryptFile of Klassenmodul clsBlowfish", step), 1) << step;
    EXPECT_TRUE(readFile(path("good.cry")) == goodContainer);

    // The archive is rewritten because the previous fault rounds read it as input.
    writeFile(path("a.zip"), original);  // the archive itself is also kept when it is the output
    {
      strovia::test::FailingIo failing(operation, nth);
      EXPECT_FALSE(encrypt(path("a.zip"), path("a.zip"), key));
    }
    EXPECT_TRUE(readFile(path("a.zip")) == original);

    {
      strovia::test::FailingIo failing(operation, nth);
      EXPECT_FALSE(decrypt(path("good.cry"), path("good.cry"), key));
    }
    EXPECT_TRUE(readFile(path("good.cry")) == goodContainer);
    EXPECT_EQ(folderNames(), (std::vector<std::string>{"a.zip", "good.cry"}));
  }
}

TEST_F(CryContainer, MissingInputIsAFailureAndIsNotCreated) {
  EXPECT_FALSE(encrypt(path("gone.zip"), path("gone.zip.cry"), key));
  EXPECT_FALSE(decrypt(path("gone.cry"), path("gone.zip"), key));
  EXPECT_TRUE(folderNames().empty());
  // Both missing inputs are logged at step 3, and neither input nor output is created.
  EXPECT_EQ(reportsAt("EncryptFile of Klassenmodul clsBlowfish", 3), 1);
  EXPECT_EQ(reportsAt("DecryptFile of Klassenmodul clsBlowfish", 3), 1);
}

TEST_F(CryContainer, SpecialFilesAreRefusedWithoutBlocking) {
  ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
  // Only regular inputs are accepted: a FIFO with no writer and the endless /dev/zero both give
  // false and no output.
  EXPECT_FALSE(encrypt(path("pipe"), path("pipe.cry"), key));
  EXPECT_FALSE(encrypt("/dev/zero", path("zero.cry"), key));
  EXPECT_FALSE(fs::exists(path("pipe.cry")));
  EXPECT_FALSE(fs::exists(path("zero.cry")));
}

TEST_F(CryContainer, FilesOf2GiBOrMoreAreRefused) {
  // A sparse file: no disk space is used and the refusal comes before any reading.
  {
    strovia::fileio::File::createFresh(path("huge.zip"));
  }
  // 1 << 31 is 2147483648 bytes, the smallest size the check refuses.
  ASSERT_EQ(::truncate(path("huge.zip").c_str(), std::int64_t{1} << 31), 0);
  EXPECT_FALSE(encrypt(path("huge.zip"), path("huge.zip.cry"), key));
  EXPECT_FALSE(fs::exists(path("huge.zip.cry")));
  ASSERT_EQ(reportsAt("EncryptFile of Klassenmodul clsBlowfish", 3), 1);
  // The refusal is logged at step 3, and the last log line names the limit.
  EXPECT_NE(logLines().back().find("2 GiB or larger"), std::string::npos) << logLines().back();
}

TEST_F(CryContainer, PasswordOutsideWindows1252IsRefusedBeforeAnythingIsWritten) {
  writeFile(path("a.zip"), "archive");
  const std::string password = "\u0416\u0443\u043A";  // Cyrillic
  EXPECT_FALSE(strovia::crypto::archivePasswordIsUsable(password));
  // The Cyrillic password has no Windows-1252 bytes, so Key refuses it at its step 2 before any
  // output file exists. The log line must name the code page but never contain the password.
  EXPECT_FALSE(encrypt(path("a.zip"), path("a.cry"), strovia::crypto::archiveKey(password)));
  EXPECT_FALSE(fs::exists(path("a.cry")));
  EXPECT_TRUE(strovia::crypto::archivePasswordIsUsable("Fran\u00E7ois \u20AC5"));
  ASSERT_EQ(reportsAt("Key of Klassenmodul clsBlowfish", 2), 1);
  EXPECT_NE(logLines().back().find("Windows-1252"), std::string::npos);
  for (const auto& line : logLines()) EXPECT_EQ(line.find(password), std::string::npos) << "password in the log";
}

TEST_F(CryContainer, HexFormHasTwoUpperCaseDigitsPerByte) {
  const std::string original = randomBytes(3 * kMiB + 9, 8);
  writeFile(path("a.zip"), original);
  ASSERT_TRUE(encrypt(path("a.zip"), path("a.hex"), key, true));
  const std::string hex = readFile(path("a.hex"));
  EXPECT_EQ(hex.size(), 2 * ((original.size() + 12 + 7) / 8 * 8));
  EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  ASSERT_TRUE(decrypt(path("a.hex"), path("back.zip"), key, true));
  EXPECT_TRUE(readFile(path("back.zip")) == original);

  writeFile(path("bad.hex"), hex.substr(0, 40) + "G" + hex.substr(41));
  EXPECT_FALSE(decrypt(path("bad.hex"), path("bad.zip"), key, true));
  EXPECT_FALSE(fs::exists(path("bad.zip")));
}

TEST(ArchiveKey, IsPrefixPasswordSuffixWithConfigurableAffixes) {
  using strovia::crypto::archiveKey;
  EXPECT_EQ(archiveKey(""), "K7;w=Dm/3#");
  EXPECT_EQ(archiveKey("my pass"), "K7;w=my passDm/3#");
  const auto defaults = strovia::crypto::archiveKeyAffixes();
  // The affixes are shared state, so the defaults are saved and restored for later tests.
  strovia::crypto::setArchiveKeyAffixes({"<", ">"});
  EXPECT_EQ(archiveKey("x"), "<x>");
  strovia::crypto::setArchiveKeyAffixes(defaults);
  EXPECT_EQ(archiveKey("x"), "K7;w=xDm/3#");
}

// Prefix 5 + password 63 + suffix 5 makes 73 bytes, and only 72 are mixed in. The last suffix byte
// can therefore change and still decrypt, while changing the first suffix byte fails.
TEST_F(CryContainer, PasswordOf63CharactersLeavesTheLastSuffixByteOut) {
  writeFile(path("a.zip"), "archive bytes");
  const std::string password(63, 'p');
  ASSERT_TRUE(encrypt(path("a.zip"), path("a.cry"), strovia::crypto::archiveKey(password)));
  EXPECT_TRUE(decrypt(path("a.cry"), path("b.zip"), "K7;w=" + password + "Dm/3?"));
  EXPECT_EQ(readFile(path("b.zip")), "archive bytes");
  EXPECT_FALSE(decrypt(path("a.cry"), path("c.zip"), "K7;w=" + password + "Em/3#"));
}

// The independent Python reference reads what this code writes and writes what it reads.
TEST_F(CryContainer, AgreesWithTheReferenceInBothDirections) {
  const std::string password = "caf\u00E9 \u20AC";
  const std::string keyText = strovia::crypto::archiveKey(password);
  const std::string keyHex = strovia::test::toHex("K7;w=caf\xE9 \x80" "Dm/3#");  // its Windows-1252 bytes
  // Sizes 0, 5 and 4093 give containers of 16, 24 and 4112 bytes.
  for (const std::size_t size : {0, 5, 4093}) {
    const std::string original = randomBytes(size, static_cast<unsigned>(size) + 11);
    writeFile(path("a.zip"), original);

    ASSERT_TRUE(encrypt(path("a.zip"), path("ours.cry"), keyText));
    std::string verdict;
    // The reference gets the key as raw Windows-1252 bytes in hex and prints "fits" when the
    // stored length matches the container.
    ASSERT_EQ(strovia::test::runReference({"decrypt", keyHex, path("ours.cry"), path("theirs.zip")}, &verdict), 0);
    EXPECT_EQ(verdict, "fits");
    EXPECT_TRUE(readFile(path("theirs.zip")) == original) << size;

    ASSERT_EQ(strovia::test::runReference({"encrypt", keyHex, "123456789", "2147483647", path("a.zip"), path("theirs.cry")}), 0);
    // Containers written by the reference must decrypt here to the same archive.
    ASSERT_TRUE(decrypt(path("theirs.cry"), path("ours.zip"), keyText)) << size;
    EXPECT_TRUE(readFile(path("ours.zip")) == original) << size;
  }
}

}  // namespace
