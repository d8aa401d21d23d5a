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

namespace {

// Bytes of stream handled per read and write; keeps the memory of a pass bounded whatever the size
// of the archive. A multiple of 8.
constexpr std::size_t kChunkSize = std::size_t{1} << 20;

// Steps of EncryptFile and DecryptFile, as reported to the error log.
constexpr long kStepExists = 2;
constexpr long kStepRead = 3;
constexpr long kStepCipher = 4;
constexpr long kStepWrite = 5;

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
  step = kStepExists;
  if (!Overwrite && strovia::pathExists(OutPath)) return false;
  step = kStepCipher;
  return Key.empty() || assignKey(Key);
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
    return false;
  } catch (...) {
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
    // Every container is a whole number of blocks and at least two; anything else is damaged.
    if (streamSize % 8 != 0 || streamSize < 16) {
      DoEvents();
      return false;
    }

    // The first two blocks hold the random block and the stored length, which must fit the
    // container before anything is written: a wrong password or a damaged file gives no output.
    std::vector<std::uint8_t> buffer(kChunkSize);
    StreamProgress progress(streamSize, progress_);
    CbcChain chain(cipher_);
    if (!input.read(buffer.data(), 16)) {
      DoEvents();
      return false;
    }
    step = kStepCipher;
    chain.decrypt(buffer.data(), 16, 0, progress);
    const std::int64_t dataLength = readStoredLength(buffer.data());
    if (!storedLengthFits(streamSize, dataLength)) {
      DoEvents();
      return false;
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
      if (!input.read(buffer.data(), chunk)) {
        DoEvents();
        return false;
      }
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
    strovia::reportCurrentException("DecryptFile of Klassenmodul clsBlowfish", step);
    DoEvents();
    return false;
  }
}
