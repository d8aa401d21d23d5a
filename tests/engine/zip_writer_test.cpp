/*
 * Drives WriteToZip, which adds one file to the open archive part and reports it in the news box,
 * the file counters and the run log. The fixture's SetUp turns the run log on and opens the first
 * part with Open_Zip(false). A write that meets the member or size limit closes the current part,
 * which lands in delivered, and opens the next; deliver() hands over the part still open. Too
 * large files are skipped or, with chkSplit, stored as pieces with a joining script. Faults come
 * from the fileio hook and OnEachRead, archive bits are read from archiveStateStore after
 * commitPart, and archives are read back with Python's zipfile.
 */
#include "engine/zip_writer.h"

#include "common/file_attributes.h"
#include "crypto/file_split.h"
#include "engine/archive_parts_fixture.h"
#include "engine/archive_state_store.h"
#include "engine/display_path.h"
#include "engine/files_not_backed_up.h"
#include "engine/run_log.h"
#include "support/changing_source.h"
#include "support/failing_io.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using namespace strovia;
using engine::runState;
using engine::WriteToZip;
using test::OnEachRead;
using test::readFile;
using test::writeFile;

// A fixed default seed gives the same bytes on every run; passing a different seed per file keeps
// the files from matching one another.
std::string randomBytes(std::size_t size, unsigned seed = 7) { return test::randomBytes(size, seed); }

// The member names of an archive, and its content extracted below `into`, by Python's zipfile;
// with `modes`, each member's Unix mode (type and permission bits) too.
std::vector<std::string> extractWithPython(const fs::path& archive, const fs::path& into,
                                           std::map<std::string, unsigned>* modes = nullptr) {
  // The script fails when testzip names a damaged member. For each member it prints the mode in
  // octal, taken from the high 16 bits of the external attributes, then a blank and the name.
  // After that it extracts everything.
  std::string output;
  const int status = test::runProgram({"/usr/bin/python3", "-c",
                                       "import sys, zipfile\n"
                                       "z = zipfile.ZipFile(sys.argv[1])\n"
                                       "assert z.testzip() is None\n"
                                       "print('\\n'.join('%o %s' % (i.external_attr >> 16, i.filename) for i in z.infolist()))\n"
                                       "z.extractall(sys.argv[2])\n",
                                       archive.string(), into.string()},
                                      &output);
  EXPECT_EQ(status, 0) << output;
  std::vector<std::string> names;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    // Only the first blank splits the line, so a name holding blanks stays whole. A line with no
    // blank names no member and is passed over.
    const std::size_t blank = line.find(' ');
    if (blank == std::string::npos) continue;
    names.push_back(line.substr(blank + 1));
    if (modes) (*modes)[names.back()] = static_cast<unsigned>(std::stoul(line.substr(0, blank), nullptr, 8));
  }
  return names;
}

// Members are named by the file's path without its leading "/": "/tmp/a/report.doc" is stored as
// "tmp/a/report.doc".
std::string memberName(const fs::path& path) { return path.string().substr(1); }

class ZipWriter : public test::ArchivePartsTest {
 protected:
  void SetUp() override {
    ArchivePartsTest::SetUp();
    // The run log is on for every test unless the test turns it off. The first part must open, or
    // nothing can be written.
    form->chkWriteLog.setValue(1);
    ASSERT_TRUE(engine::Open_Zip(false));
  }
  // The first line of the news box.
  std::string topNewsLine() const {
    // The tests compare this with the line of the file just handled, so the newest line stands on
    // top.
    const std::string& news = form->RtbNews1.Text();
    return news.substr(0, news.find("\r\n"));
  }
  // The run log's lines without date and time.
  std::vector<std::string> logTexts() {
    // The stream is closed first so its buffered lines are on disk. Each line's first 20
    // characters are cut off, and the "\r" of a "\r\n" ending is dropped.
    runState().LogFileNo.close();
    std::vector<std::string> texts;
    std::istringstream lines(readFile(runState().g_ZipLogPath));
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      texts.push_back(line.substr(20));
    }
    return texts;
  }
  // Closes the part and the log, so the part file has its final size on disk.
  void finishPart() {
    runState().Zip->Close();
    runState().LogFileNo.close();
  }
};

// The news line and the first log entry both equal storedFileLine, built from the name, the 24576
// bytes and the compressed size read back from the member. The empty file adds a second member but
// nothing to TotalUncompressed, which stays at 24576. Once the part is closed, its size on disk
// equals ZipSize.
TEST_F(ZipWriter, StoredFileGivesItsLineTotalsAndRunLogEntry) {
  const fs::path file = sources / "report.doc";
  writeFile(file, std::string(24576, 'a'));
  const fs::path empty = sources / "empty.txt";
  writeFile(empty, "");
  ASSERT_TRUE(WriteToZip(file.string(), false));
  const platform::ZipMember member = runState().Zip->Files.Item(0L);
  EXPECT_EQ(member.Name(), memberName(file));
  const std::string line = engine::storedFileLine(file.string(), 24576, member.CompressedSize());
  EXPECT_EQ(topNewsLine(), line);
  ASSERT_TRUE(WriteToZip(empty.string(), false));
  EXPECT_EQ(topNewsLine().substr(topNewsLine().size() - 4), "00 %");
  EXPECT_EQ(form->txtTotalFiles.Text(), "2");
  EXPECT_EQ(form->txtAnzFiles.Text(), "2");
  EXPECT_DOUBLE_EQ(runState().TotalUncompressed, 24576.0);
  EXPECT_EQ(runState().ZipSize, static_cast<double>(runState().Zip->finishedSize()));
  EXPECT_EQ(form->txtNews.Text(), "text 146");
  const auto texts = logTexts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], line);
  finishPart();
  EXPECT_EQ(static_cast<double>(fs::file_size(runState().g_ZipTempPath)), runState().ZipSize);
}

// With the log off, neither the stored file nor the missing one leaves a line.
TEST_F(ZipWriter, NothingGoesToTheRunLogWhenItIsOff) {
  form->chkWriteLog.setValue(0);
  writeFile(sources / "a.txt", "a");
  ASSERT_TRUE(WriteToZip((sources / "a.txt").string(), false));
  EXPECT_FALSE(WriteToZip((sources / "missing.txt").string(), false));
  EXPECT_EQ(logTexts().size(), 0u);
}

// With two members to a part, files 1 and 2 fill part 1. File 3 delivers it and opens part 2,
// which takes files 3 and 4. File 5 opens part 3, still open with one member. txtAnzFiles counts
// the open part; txtTotalFiles counts the whole run.
TEST_F(ZipWriter, MemberLimitStartsTheNextPartBeforeTheFile) {
  form->txtMaxFiles.setText("2");
  for (const char* name : {"1.txt", "2.txt", "3.txt", "4.txt", "5.txt"}) {
    writeFile(sources / name, name);
    ASSERT_TRUE(WriteToZip((sources / name).string(), false)) << name;
  }
  EXPECT_EQ(delivered, (std::vector<std::string>{"Standard_Strovia_d_20050215__1.zip", "Standard_Strovia_d_20050215__2.zip"}));
  EXPECT_EQ(runState().Zip->Files.Count(), 1);
  EXPECT_EQ(form->txtAnzFiles.Text(), "1");
  EXPECT_EQ(form->txtTotalFiles.Text(), "5");
  const auto names = extractWithPython(destination / "Standard_Strovia_d_20050215__2.zip", root / "x");
  EXPECT_EQ(names, (std::vector<std::string>{memberName(sources / "3.txt"), memberName(sources / "4.txt")}));
}

// Twelve files of 15000 to 26000 bytes make 246000 bytes in all. Below 65536 bytes each, they need
// at least four parts, since 246000 / 65536 is about 3.75. The parts together must hold all twelve
// members.
TEST_F(ZipWriter, SizeLimitKeepsEveryPartBelowTheMaximum) {
  runState().MaxZipSize = 64 * 1024;
  for (int i = 0; i < 12; ++i) {
    const fs::path file = sources / ("noise" + std::to_string(i) + ".bin");
    writeFile(file, randomBytes(15000 + 1000 * i, i));
    ASSERT_TRUE(WriteToZip(file.string(), false)) << file;
  }
  deliver();
  ASSERT_GE(delivered.size(), 4u);
  long stored = 0;
  for (const auto& part : delivered) {
    EXPECT_LT(fs::file_size(destination / part), 64u * 1024) << part;
    stored += static_cast<long>(extractWithPython(destination / part, root / "out").size());
  }
  EXPECT_EQ(stored, 12);
}

TEST_F(ZipWriter, TooLargeFileIsSkippedAndLogged) {
  runState().MaxZipSize = 100000;
  const fs::path big = sources / "big.iso";
  writeFile(big, randomBytes(100001));
  EXPECT_FALSE(WriteToZip(big.string(), false));
  EXPECT_EQ(topNewsLine(), engine::skippedFileLine(big.string()));
  EXPECT_EQ(runState().Zip->Files.Count(), 0);
  EXPECT_EQ(logTexts(), (std::vector<std::string>{engine::skippedFileLine(big.string())}));
}

// 99990 bytes are below the limit of 100000, but the member's headers push it over. The file is
// skipped as too large, and no part is opened that could never hold it.
TEST_F(ZipWriter, FileThatFitsNoEmptyPartCountsAsTooLarge) {
  runState().MaxZipSize = 100000;
  const fs::path nearly = sources / "nearly.bin";
  writeFile(nearly, randomBytes(99990));  // below the maximum, but not with its headers
  EXPECT_FALSE(WriteToZip(nearly.string(), false));
  EXPECT_EQ(topNewsLine(), engine::skippedFileLine(nearly.string()));
  EXPECT_TRUE(delivered.empty());  // no new parts were opened for it
}

// With a limit of 100000, each 250000-byte file becomes three pieces and a script. The second name
// begins with a dot. In the third case the folder already holds app.log.split and app.log.1, so
// the pieces go into app.log.split2.
TEST_F(ZipWriter, TooLargeFilesAreSplitIntoAFolderOfTheirOwnAndJoinBack) {
  struct Case {
    const char* name;
    const char* splitFolder;
    bool clash;  // the folder already holds "<name>.split" and a real "<name>.1"
  } cases[] = {{"movie.iso", "movie.iso.split", false}, {".hidden.img", ".hidden.img.split", false},
               {"app.log", "app.log.split2", true}};
  runState().MaxZipSize = 100000;
  form->chkSplit.setValue(1);
  runState().resetArchiveBit = true;
  runState().ArchiveBitSet = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = sources / "videos" / c.name;
    const fs::path big = folder / c.name;
    if (c.clash) {
      writeFile(folder / (std::string(c.name) + ".1"), "a rotated log of its own");
      writeFile(folder / (std::string(c.name) + ".split"), "a file of that name");
    }
    const std::string content = randomBytes(250000);
    writeFile(big, content);
    delivered.clear();
    EXPECT_FALSE(WriteToZip(big.string(), false));
    // The split leaves no splitfile folder behind in the temporary folder.
    EXPECT_FALSE(fs::exists(temp / "splitfile"));
    deliver();
    // Committing the part clears the archive bit, and a fresh part is opened so the next case
    // starts on its own.
    engine::archiveStateStore().commitPart(runState().partId);
    ASSERT_TRUE(engine::Open_Zip(false)) << "the next case begins a part of its own";

    const fs::path restored = root / "restored" / c.name;
    std::vector<std::string> names;
    for (const auto& part : delivered) {
      EXPECT_LT(fs::file_size(destination / part), 100000u);
      for (const auto& name : extractWithPython(destination / part, restored)) names.push_back(name);
    }
    const std::string member = memberName(folder) + "/" + c.splitFolder + "/" + c.name;
    EXPECT_EQ(names, (std::vector<std::string>{member + ".1", member + ".2", member + ".3", member + ".sh"}));

    // The restored pieces join to the file in their own folder.
    const fs::path where = restored / folder.relative_path() / c.splitFolder;
    std::string output;
    // Running the extracted script must join the pieces into the original file beside them, byte
    // for byte.
    ASSERT_EQ(test::runProgram({"/bin/sh", (where / (std::string(c.name) + ".sh")).string()}, &output), 0) << output;
    EXPECT_EQ(readFile(where / c.name), content);
    EXPECT_FALSE(engine::archiveStateStore().archiveBitSet(big.string()))
        << "cleared once every part with its pieces was delivered";
    EXPECT_EQ(engine::filesNotBackedUp(), 0);
  }
}

TEST_F(ZipWriter, APieceThatCannotBeStoredFailsTheFileAndItsScriptIsLeftOut) {
  runState().MaxZipSize = 100000;
  form->chkSplit.setValue(1);
  runState().resetArchiveBit = true;
  runState().ArchiveBitSet = true;
  const fs::path big = sources / "disk.img";
  writeFile(big, randomBytes(250000));
  {
    // The write of the second piece into its part fails: the first write after the file's second
    // read (each piece is read in one).
    int reads = 0;
    bool failed = false;
    // Reads are counted as they come. The first write after the second read fails once with
    // ENOSPC, and every later call goes through.
    fileio::setFaultHook([&](fileio::Operation operation) {
      if (operation == fileio::Operation::Read) ++reads;
      if (operation != fileio::Operation::Write || reads < 2 || failed) return 0;
      failed = true;
      return ENOSPC;
    });
    EXPECT_FALSE(WriteToZip(big.string(), false));
    fileio::setFaultHook(nullptr);
  }
  // There is one report for the piece that failed and one for the file. The file then counts as
  // not backed up, keeps its archive bit, and no part carries a script for it.
  EXPECT_EQ(reportsOf("WriteToZip of Formular fmainform"), 2) << "the piece, then the file";
  EXPECT_NE(logLines().back().find(big.string() + ": the piece disk.img.2 of the split file could not be stored"),
            std::string::npos)
      << logLines().back();
  deliver();
  engine::archiveStateStore().commitPart(runState().partId);
  for (const auto& part : delivered) {
    for (const auto& name : extractWithPython(destination / part, root / "restored"))
      EXPECT_EQ(name.find(".sh"), std::string::npos) << "no script joins an incomplete set: " << name;
  }
  EXPECT_EQ(engine::filesNotBackedUp(), 1);
  EXPECT_TRUE(engine::archiveStateStore().archiveBitSet(big.string()));
}

// The pieces are compressed straight from their byte ranges of the file: the temporary folder
// never holds one, and the members (names, order, modes, contents) and the joining script with its
// checksums are those of the pieces the split routine writes out.
TEST_F(ZipWriter, PiecesComeStraightFromTheFileAsTheSplitRoutineWouldWriteThem) {
  runState().MaxZipSize = 1 << 20;  // pieces of about 1 MiB, each compressed on the workers
  form->chkSplit.setValue(1);
  const fs::path folder = sources / "images";
  const fs::path big = folder / "disk.img";
  // The 1500000 random bytes, followed by text lines up to 2700000 bytes, give three pieces, as
  // the expected names require.
  std::string content = randomBytes(1500000, 3);
  for (int i = 0; content.size() < 2700000; ++i) content += "block " + std::to_string(i) + " of a disk image\n";
  writeFile(big, content);
  int piecesInTemp = 0;
  {
    // On every read of the file, the temporary folder is searched for anything in a splitfile
    // folder other than a script; any such file is a piece written out.
    OnEachRead watch([&](int) {
      for (const auto& entry : fs::recursive_directory_iterator(temp)) {
        if (entry.path().parent_path().filename() == "splitfile" && entry.path().extension() != ".sh") ++piecesInTemp;
      }
    });
    EXPECT_FALSE(WriteToZip(big.string(), false));
  }
  EXPECT_EQ(piecesInTemp, 0) << "no piece is written into the temporary folder";
  EXPECT_EQ(engine::filesNotBackedUp(), 0);
  deliver();

  std::vector<std::string> names;
  std::map<std::string, unsigned> modes;
  for (const auto& part : delivered) {
    for (const auto& name : extractWithPython(destination / part, root / "restored", &modes)) names.push_back(name);
  }
  const std::string member = memberName(folder) + "/disk.img.split/disk.img";
  ASSERT_EQ(names, (std::vector<std::string>{member + ".1", member + ".2", member + ".3", member + ".sh"}));
  const fs::path restored = root / "restored" / folder.relative_path() / "disk.img.split";
  const fs::path reference = root / "reference";
  // The reference pieces come from SplitFiles with the size of the restored first piece, so both
  // sides cut the file at the same offsets.
  ASSERT_TRUE(QVZ_FileSplit::SplitFiles(big.string(), reference.string(),
                                        static_cast<std::int32_t>(fs::file_size(restored / "disk.img.1"))));
  for (const char* suffix : {".1", ".2", ".3", ".sh"}) {
    SCOPED_TRACE(suffix);
    const std::string name = std::string("disk.img") + suffix;
    EXPECT_TRUE(readFile(restored / name) == readFile(reference / name));
    const auto written = static_cast<unsigned>(fs::status(reference / name).permissions() & fs::perms::mask);
    // Dropping the last 8 characters, "disk.img", leaves the member folder. Each member's mode
    // must be a regular file with the permission bits SplitFiles gave the reference piece.
    EXPECT_EQ(modes.at(member.substr(0, member.size() - 8) + name), S_IFREG | written);
  }
}

// A file that changes while its pieces are read is left out as any file that changed while it was
// read: no script joins the pieces, its archive bit stays set, and it is logged, not counted.
TEST_F(ZipWriter, AFileThatChangesWhileItsPiecesAreReadIsLeftOutWithoutItsScript) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> change;
  };
  // Each change comes just before the second read. The file is either written over in place, with
  // its size kept and its time set an hour back, grown by four bytes, or cut from 250000 to 150000
  // bytes.
  const Case cases[] = {
      {"rewritten in place, its size kept",
       [](const fs::path& path) {
         std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
         file.write("changed", 7);
         file.close();
         fs::last_write_time(path, fs::last_write_time(path) - std::chrono::hours(1));
       }},
      {"grown", [](const fs::path& path) { std::ofstream(path, std::ios::app | std::ios::binary) << "more"; }},
      {"cut short", [](const fs::path& path) { fs::resize_file(path, 150000); }},
  };
  runState().MaxZipSize = 100000;
  form->chkSplit.setValue(1);
  runState().resetArchiveBit = true;
  runState().ArchiveBitSet = true;
  // The log runs on through all the cases, so the count of the changed file's lines grows by one
  // with each case.
  long changedLines = 0;  // the log's lines of the changed file so far
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path big = sources / "disk.img";
    writeFile(big, randomBytes(250000));
    delivered.clear();
    {
      // The second read is the second piece's: the file changes just before it.
      OnEachRead change([&](int read) {
        if (read == 2) c.change(big);
      });
      EXPECT_FALSE(WriteToZip(big.string(), false));
    }
    deliver();
    engine::archiveStateStore().commitPart(runState().partId);
    ASSERT_TRUE(engine::Open_Zip(false));
    for (const auto& part : delivered) {
      for (const auto& name : extractWithPython(destination / part, root / "restored"))
        EXPECT_EQ(name.find(".sh"), std::string::npos) << "no script joins a mixed set: " << name;
    }
    EXPECT_EQ(engine::filesNotBackedUp(), 1) << "the changed file fails the run (counted once)";
    EXPECT_TRUE(engine::archiveStateStore().archiveBitSet(big.string()));
    const auto lines = logLines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [&](const std::string& line) {
                              return line.find(big.string() + ": it changed while its pieces were stored") != std::string::npos;
                            }),
              ++changedLines);
  }
}

// txtPathTemp points at a folder that is not a temporary folder and already has a splitfile folder
// in it. No split is made: the file is skipped as too large with one report, and keep.txt keeps
// its content.
TEST_F(ZipWriter, NoSplitBelowAFolderThatIsNoTemporaryFolder) {
  runState().MaxZipSize = 100000;
  form->chkSplit.setValue(1);
  const fs::path other = root / "documents";
  writeFile(other / "splitfile" / "keep.txt", "the user's own file");
  form->txtPathTemp.setText(other.string());
  const fs::path big = sources / "big.iso";
  writeFile(big, randomBytes(150000));
  EXPECT_FALSE(WriteToZip(big.string(), false));
  EXPECT_EQ(topNewsLine(), engine::skippedFileLine(big.string()));
  EXPECT_EQ(readFile(other / "splitfile" / "keep.txt"), "the user's own file");
  EXPECT_EQ(reportsOf("WriteToZip of Formular fmainform"), 1);
}

// A file that is not stored is logged with the number of the step that left it out; these numbers
// are what the error logs of earlier versions hold, so they never change.
TEST_F(ZipWriter, AFileNotStoredIsLoggedWithTheNumberOfItsStep) {
  struct Case {
    const char* name;
    std::function<std::string()> arrange;  // gives the file to store
    long step;
  };
  // The cases run in order on one fixture. The 64 KiB limit set by the second case still holds in
  // the third, whose files are far below it.
  const Case cases[] = {
      {"vanished", [this] { return (sources / "gone.txt").string(); }, 8},
      {"too large, splitting off",
       [this] {
         runState().MaxZipSize = 64 * 1024;
         writeFile(sources / "big.bin", randomBytes(100000));
         return (sources / "big.bin").string();
       },
       4},
      {"no new part after the member limit",
       [this] {
         form->txtMaxFiles.setText("1");
         writeFile(sources / "first.txt", "1");
         EXPECT_TRUE(WriteToZip((sources / "first.txt").string(), false));
         // The first file fills the one-member part, and with no part number left, the second file
         // cannot be stored.
         runState().partNumbersUsedUp = true;  // no further part can be opened
         writeFile(sources / "second.txt", "2");
         return (sources / "second.txt").string();
       },
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = c.arrange();
    EXPECT_FALSE(WriteToZip(file, false));
    const std::vector<long> steps = reportedSteps("WriteToZip of Formular fmainform");
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back(), c.step);
  }
}

TEST_F(ZipWriter, AVanishedFileIsSkippedAsLockedWithALogLineButNotCounted) {
  const fs::path missing = sources / "gone.txt";
  EXPECT_FALSE(WriteToZip(missing.string(), false));
  EXPECT_EQ(topNewsLine(), engine::lockedFileLine(missing.string()));
  EXPECT_EQ(logTexts(), (std::vector<std::string>{engine::lockedFileLine(missing.string())}));
  ASSERT_EQ(reportsOf("WriteToZip of Formular fmainform"), 1) << "every failed add has its error-log line";
  EXPECT_NE(logLines().back().find(missing.string() + ": File not found"), std::string::npos) << logLines().back();
  EXPECT_EQ(engine::filesNotBackedUp(), 0) << "a file that went is no failure of the run";
}

// Only a.txt is written while resetArchiveBit is on, so only a.txt waits on the part. Its bit
// stays set until the part is committed, while b.txt keeps its bit even after that.
TEST_F(ZipWriter, ArchiveBitIsClearedOnlyForItsPart) {
  writeFile(sources / "a.txt", "a");
  writeFile(sources / "b.txt", "b");
  runState().resetArchiveBit = true;
  runState().ArchiveBitSet = true;
  ASSERT_TRUE(WriteToZip((sources / "a.txt").string(), false));
  runState().resetArchiveBit = false;
  ASSERT_TRUE(WriteToZip((sources / "b.txt").string(), false));
  EXPECT_EQ(engine::archiveStateStore().pendingCount(runState().partId), 1);
  EXPECT_TRUE(engine::archiveStateStore().archiveBitSet((sources / "a.txt").string()));
  engine::archiveStateStore().commitPart(runState().partId, "/backup/part.zip");
  EXPECT_FALSE(engine::archiveStateStore().archiveBitSet((sources / "a.txt").string()));
  EXPECT_TRUE(engine::archiveStateStore().archiveBitSet((sources / "b.txt").string()));
  // Both have their latest copy in the delivered part, cleared or not.
  EXPECT_EQ(engine::archiveStateStore().latestCopy((sources / "a.txt").string()), "/backup/part.zip");
  EXPECT_EQ(engine::archiveStateStore().latestCopy((sources / "b.txt").string()), "/backup/part.zip");
}

// The writer takes the file's status that the walk read and handed over: a file
// changed after the walk read it is stored, but its archive bit stays set for the next run.
TEST_F(ZipWriter, AFileChangedAfterTheWalkReadItKeepsItsArchiveBit) {
  const fs::path file = sources / "a.txt";
  writeFile(file, "a");
  runState().resetArchiveBit = true;
  runState().ArchiveBitSet = true;
  // The status is read before the file is rewritten, so the handed-over status no longer matches
  // the file that is stored. Taking it leaves no status behind for the path.
  std::optional<struct stat> walked;
  A_Strovia_Sub::GetAttributes(file.string(), &walked);
  runState().handOverStatus(file.string(), walked);
  writeFile(file, "a, and more");
  ASSERT_TRUE(WriteToZip(file.string(), false));
  EXPECT_FALSE(runState().takeWalkedStatus(file.string())) << "taken by the writer";
  engine::archiveStateStore().commitPart(runState().partId);
  EXPECT_TRUE(engine::archiveStateStore().archiveBitSet(file.string()));
}

TEST_F(ZipWriter, FullMediumAsksForANewOneAndCancelStopsTheRun) {
  // endProgram becomes a no-op, so the cancel ends nothing here. With 10 bytes free, the 100-byte
  // file does not fit. Two answers are queued and two boxes are shown, and the run stops with no
  // news line.
  form->endProgram = [] {};
  runState().g_MediaFreeSpace = 10;
  writeFile(sources / "a.txt", std::string(100, 'a'));
  ui.answerNextBox(platform::vbCancel);
  ui.answerNextBox(platform::vbOK);
  EXPECT_FALSE(WriteToZip((sources / "a.txt").string(), false));
  EXPECT_EQ(ui.boxes().size(), 2u);
  EXPECT_TRUE(runState().g_StopRequested);
  EXPECT_EQ(topNewsLine(), "");
}

TEST_F(ZipWriter, NewPartRequestedFirst) {
  writeFile(sources / "a.txt", "a");
  // Passing true delivers the open part __1 before the file is added, so the file lands in part
  // __2.
  ASSERT_TRUE(WriteToZip((sources / "a.txt").string(), true));
  EXPECT_EQ(delivered, (std::vector<std::string>{"Standard_Strovia_d_20050215__1.zip"}));
  EXPECT_EQ(fs::path(runState().g_ZipTempPath).filename(), "Standard_Strovia_d_20050215__2.zip");
}

TEST_F(ZipWriter, BadMemberLimitOpensNoParts) {
  // A member limit of 0 is refused before any part is delivered, and the file counts as not backed
  // up.
  form->txtMaxFiles.setText("0");
  writeFile(sources / "a.txt", "a");
  EXPECT_FALSE(WriteToZip((sources / "a.txt").string(), false));
  EXPECT_TRUE(delivered.empty());
  EXPECT_EQ(reportsOf("WriteToZip of Formular fmainform"), 1);
  EXPECT_EQ(topNewsLine().substr(0, 2), "5:");
  EXPECT_EQ(engine::filesNotBackedUp(), 1);
}

TEST(ZipWriterSizes, PiecesFitAnEmptyPart) {
  // For each limit, with 200 as the second argument, the piece size is positive, leaves at least
  // 10000 bytes of room and fits an empty part. A limit of 5000 with 10 as the second argument
  // gives 0.
  for (double maxSize : {100000.0, 1048576.0, 700.0 * 1048576, 2047.0 * 1048576}) {
    const std::int32_t piece = engine::splitPieceSize(maxSize, 200);
    ASSERT_GT(piece, 0);
    EXPECT_LE(piece, maxSize - 10000);
    EXPECT_FALSE(engine::fitsNoPart(static_cast<std::uint64_t>(piece), 200, maxSize)) << maxSize;
  }
  EXPECT_EQ(engine::splitPieceSize(5000, 10), 0);
}

}  // namespace
