// The encrypted archive container (".cry"): the cipher stream of a whole archive file, with no
// header, name, magic number or checksum around it. The file operations of clsBlowfish stream it
// block by block through a bounded buffer, giving the same bytes and progress figures as the
// in-memory operations, and write their output under a temporary name that is renamed into place.

#include "common/error_log.h"
#include "crypto/cls_blowfish.h"
#include "crypto/hex_text.h"
#include "platform/base/error.h"
#include "platform/base/file_io.h"
#include "platform/event_pump.h"

#include "platform/base/file_status.h"
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>

using namespace strovia::crypto;
using strovia::fileio::File;
using strovia::fileio::ReplacingFile;
using Kind = strovia::crypto::CryFailureKind;

namespace {

// Bytes of stream handled per read and write; keeps the memory of a pass bounded whatever the size
// of the archive. A multiple of 8.
constexpr std::size_t kChunkSize = std::size_t{1} << 20;

// Steps of EncryptFile and DecryptFile, as reported to the error log.
constexpr long kStepExists = 2;
constexpr long kStepRead = 3;
constexpr long kStepCipher = 4;
constexpr long kStepWrite = 5;

// The error number of a container that became shorter while it was read ("Input past end of file").
constexpr long kErrShortened = 62;

// Why the operation failed at `step`, from the exception being handled.
CryFailure failureAt(long step) {
  try {
    throw;
  } catch (const std::system_error& e) {
    if (step == kStepWrite) return outputFailure(e);
    if (step == kStepRead) return {Kind::NotReadable, e.code().message()};
    return {Kind::Other, e.what()};
  } catch (const strovia::Error& e) {
    if (e.number() == kErrShortened && step == kStepRead) return {Kind::CutShort, "it became shorter while it was read"};
    return {Kind::Other, e.what()};
  } catch (const std::exception& e) {
    return {Kind::Other, e.what()};
  } catch (...) {
    return {Kind::Other, "an unknown failure"};
  }
}

// Whether the first two decrypted blocks of a container whose stored length does not fit it are
// the start of one of the program's containers, decrypted with its own key, whose archive goes on
// past the end of the file: both random words and the stored length are 31-bit numbers, and the
// archive begins as every ZIP file does (a local header, or the end record of an empty archive).
// Another key gives such bytes by chance about once in 2^34 times.
bool startsAnArchiveLongerThanTheFile(const std::uint8_t* start, std::int64_t streamSize) {
  if ((start[3] & 0x80) != 0 || (start[7] & 0x80) != 0) return false;
  const std::int64_t length = readStoredLength(start);
  if (length < 4 || streamLength(length) <= streamSize) return false;
  const std::uint8_t* data = start + kStreamHeaderSize;
  return data[0] == 'P' && data[1] == 'K' && ((data[2] == 3 && data[3] == 4) || (data[2] == 5 && data[3] == 6));
}

// The outputs are work files in the run's temporary folder that the delivery copies on, or a
// ZIP file the restore reads at once; they are not flushed to the disk before the rename.
constexpr bool kSyncOutput = false;

// Reads the stored container, as raw bytes or as hexadecimal text, into cipher stream bytes.
class ContainerInput {
 public:
  ContainerInput(File& file, bool inHex) : file_(file), inHex_(inHex), fileSize_(file.size()) {}

  // Length of the cipher stream the file holds: the file's size, or half its digits rounded up.
  std::uint64_t streamSize() const { return inHex_ ? (fileSize_ + 1) / 2 : fileSize_; }

  // Reads the next `size` stream bytes. False for a character that is no hexadecimal digit; a file
  // that ends early is an error.
  bool read(std::uint8_t* out, std::size_t size) {
    if (!inHex_) {
      if (file_.read(out, size) != size) throwShortened();
      return true;
    }
    const std::size_t digits = static_cast<std::size_t>(std::min<std::uint64_t>(2 * size, fileSize_ - digitsRead_));
    digitBuffer_.resize(digits);
    if (file_.read(digitBuffer_.data(), digits) != digits) throwShortened();
    digitsRead_ += digits;
    return decodeHex(digitBuffer_.data(), digits, out);
  }

 private:
  [[noreturn]] void throwShortened() const {
    throw strovia::Error(62, "Input past end of file: " + file_.path().string() + " became shorter while it was read");
  }

  File& file_;
  bool inHex_;
  std::uint64_t fileSize_;
  std::uint64_t digitsRead_ = 0;
  std::string digitBuffer_;
};

// Writes stream bytes to the output, as raw bytes or as hexadecimal text.
class ContainerOutput {
 public:
  ContainerOutput(ReplacingFile& file, bool inHex) : file_(file), inHex_(inHex) {}

  void write(const std::uint8_t* data, std::size_t size) {
    if (!inHex_) {
      file_.write(data, size);
      return;
    }
    digits_.clear();
    appendHex(digits_, data, size);
    file_.write(digits_.data(), digits_.size());
  }

 private:
  ReplacingFile& file_;
  bool inHex_;
  std::string digits_;
};

}  // namespace

bool clsBlowfish::readyForFile(const std::string& OutPath, bool Overwrite, const std::string& Key, long& step) {
  failure_ = {};
  step = kStepExists;
  if (!Overwrite && strovia::pathExists(OutPath)) {
    failure_ = {Kind::OutputExists, OutPath + " exists"};
    return false;
  }
  step = kStepCipher;
  if (Key.empty() || assignKey(Key)) return true;
  failure_ = {Kind::KeyRefused, "the key cannot be used"};
  return false;
}

bool clsBlowfish::EncryptFile(const std::string& InPath, const std::string& OutPath, bool Overwrite,
                              const std::string& Key, bool InHex) {
  long step = kStepExists;
  try {
    if (!readyForFile(OutPath, Overwrite, Key, step)) {
      DoEvents();
      return false;
    }
    step = kStepRead;
    File input = File::openForReading(InPath);
    const std::uint64_t dataLength = input.size();
    if (dataLength > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
      throw strovia::Error(6, InPath + " is 2 GiB or larger; an encrypted archive cannot hold a file of that size.");
    }
    const std::int64_t streamSize = streamLength(static_cast<std::int64_t>(dataLength));

    step = kStepWrite;
    ReplacingFile outputFile(OutPath);
    ContainerOutput output(outputFile, InHex);
    std::vector<std::uint8_t> buffer(kChunkSize);
    StreamProgress progress(streamSize, progress_);
    CbcChain chain(cipher_);
    std::uint64_t dataRead = 0;
    for (std::int64_t offset = 0; offset < streamSize;) {
      const auto chunk = static_cast<std::size_t>(std::min<std::int64_t>(kChunkSize, streamSize - offset));
      std::size_t filled = 0;
      if (offset == 0) {
        writeStreamHeader(buffer.data(), static_cast<std::int32_t>(dataLength));
        filled = kStreamHeaderSize;
      }
      step = kStepRead;
      const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(chunk - filled, dataLength - dataRead));
      if (input.read(buffer.data() + filled, wanted) != wanted) {
        throw strovia::Error(62, "Input past end of file: " + InPath + " became shorter while it was read");
      }
      dataRead += wanted;
      filled += wanted;
      std::memset(buffer.data() + filled, 0, chunk - filled);  // the zero fill after the data
      step = kStepCipher;
      chain.encrypt(buffer.data(), chunk, offset, progress);
      step = kStepWrite;
      output.write(buffer.data(), chunk);
      offset += static_cast<std::int64_t>(chunk);
      // The cipher has let window messages run: a Stop ends the encryption here, its output unnamed.
      strovia::platform::endIfStopped(stop_, "The encryption of " + InPath);
    }
    progress.finish();
    outputFile.commit(kSyncOutput);
    DoEvents();
    return true;
  } catch (const strovia::platform::WorkStopped&) {
    failure_ = {Kind::Other, "the encryption was stopped"};
    return false;
  } catch (...) {
    failure_ = failureAt(step);
    strovia::reportCurrentException("EncryptFile of Klassenmodul clsBlowfish", step);
    DoEvents();
    return false;
  }
}

bool clsBlowfish::DecryptFile(const std::string& InPath, const std::string& OutPath, bool Overwrite,
                              const std::string& Key, bool InHex) {
  long step = kStepExists;
  try {
    if (!readyForFile(OutPath, Overwrite, Key, step)) {
      DoEvents();
      return false;
    }
    step = kStepRead;
    File inputFile = File::openForReading(InPath);
    ContainerInput input(inputFile, InHex);
    const auto streamSize = static_cast<std::int64_t>(input.streamSize());
    const auto fail = [&](Kind kind, std::string reason) {
      failure_ = {kind, std::move(reason)};
      DoEvents();
      return false;
    };
    // Every container holds at least two blocks.
    if (streamSize < 16) {
      return fail(Kind::CutShort, "it holds " + std::to_string(streamSize) + " bytes, fewer than any encrypted archive");
    }

    // The first two blocks hold the random block and the stored length, which must fit the
    // container, a whole number of blocks, before anything is written: a wrong password or a
    // damaged file gives no output. A file that is not whole blocks raises no progress.
    const bool wholeBlocks = streamSize % 8 == 0;
    std::vector<std::uint8_t> buffer(kChunkSize);
    StreamProgress progress(streamSize, progress_);
    const ProgressHandler silent;
    StreamProgress noProgress(streamSize, silent);
    CbcChain chain(cipher_);
    if (!input.read(buffer.data(), 16)) return fail(Kind::NoArchive, "");
    step = kStepCipher;
    chain.decrypt(buffer.data(), 16, 0, wholeBlocks ? progress : noProgress);
    const std::int64_t dataLength = readStoredLength(buffer.data());
    if (!wholeBlocks || !storedLengthFits(streamSize, dataLength)) {
      if (!startsAnArchiveLongerThanTheFile(buffer.data(), streamSize)) return fail(Kind::NoArchive, "");
      return fail(Kind::CutShort, "it holds " + std::to_string(streamSize) + " of its " +
                                      std::to_string(streamLength(dataLength)) + " bytes");
    }

    step = kStepWrite;
    ReplacingFile outputFile(OutPath);
    ContainerOutput output(outputFile, false);
    const std::int64_t dataEnd = kStreamHeaderSize + dataLength;  // stream offset after the data
    auto writeData = [&](std::int64_t offset, std::size_t size) {
      const std::int64_t from = std::max(offset, kStreamHeaderSize);
      const std::int64_t to = std::min(offset + static_cast<std::int64_t>(size), dataEnd);
      if (to > from) output.write(buffer.data() + (from - offset), static_cast<std::size_t>(to - from));
    };
    writeData(0, 16);
    for (std::int64_t offset = 16; offset < streamSize;) {
      const auto chunk = static_cast<std::size_t>(std::min<std::int64_t>(kChunkSize, streamSize - offset));
      step = kStepRead;
      if (!input.read(buffer.data(), chunk)) return fail(Kind::NoArchive, "");
      step = kStepCipher;
      chain.decrypt(buffer.data(), chunk, offset, progress);
      step = kStepWrite;
      writeData(offset, chunk);
      offset += static_cast<std::int64_t>(chunk);
    }
    progress.finish();
    outputFile.commit(kSyncOutput);
    DoEvents();
    return true;
  } catch (...) {
    failure_ = failureAt(step);
    strovia::reportCurrentException("DecryptFile of Klassenmodul clsBlowfish", step);
    DoEvents();
    return false;
  }
}
