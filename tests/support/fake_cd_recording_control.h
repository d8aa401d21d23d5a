/*
 * Stands in for the CD recording control through public fields: tests set the recorders and the
 * disc state beforehand, and afterwards read the counters, the label written and each image
 * written. A write takes two calls. startWriting marks it in progress and fires PreparingToWrite,
 * and a later poll ends it as `end` says. A completed write moves the image into `written` and
 * into the disc's file list, adds a session and leaves the disc open. cancelWriting turns a write
 * still in progress into a device error.
 */
#pragma once
// A CD recording control for tests: recorders, disc state and speeds as the test sets them, an
// image that only counts what was added, and a write that ends as the test says (completed, an
// error, or never) when the event pump polls it.

#include "platform/cd_recording_control.h"

#include <map>
#include <string>
#include <vector>

namespace strovia::test {

class FakeCdRecordingControl : public platform::CdRecordingControl {
 public:
  // Never keeps a started write in progress through every poll, so only cancelWriting can end it.
  enum class WriteEnd { Complete, Error, Never };

  struct Recorder {
    std::string address;
    std::string vendor;
    std::string product;
    int maxSpeed = 0;
    bool burnProof = false;
  };

  std::vector<Recorder> recorders;
  std::vector<std::string> refused;
  // The disc.
  bool ready = true;
  // Returned as set by discStatus; a completed write changes it to kDiscOpen.
  int status = platform::kDiscEmpty;
  int type = platform::kDiscTypeCdRom;
  int sessions = 0;
  int lastSession = platform::kSessionEmpty;
  std::string label;
  std::int64_t folders = 0;
  std::vector<std::string> files;
  // 700 MiB. freeCapacity returns it unchanged, however much the image holds.
  std::int64_t free = 700LL * 1024 * 1024;
  bool closeSucceeds = true;
  bool importSucceeds = true;
  // The write.
  bool startSucceeds = true;
  WriteEnd end = WriteEnd::Complete;
  int errorKind = platform::kWriteErrorDevice;
  int errorCode = platform::kDeviceWritingError;
  // What happened.
  int selected = -1;
  int speedSet = -1;
  int readCount = 0;
  int closeCount = 0;
  int importCount = 0;
  int writesStarted = 0;
  int cancelCount = 0;
  std::string labelWritten;
  // The next session's files, keyed by path on the disc; adding the same path twice keeps the last
  // source.
  std::map<std::string, std::string> image;
  // One snapshot of the image per completed write, in the order the writes completed.
  std::vector<std::map<std::string, std::string>> written;

  int recorderCount() override { return static_cast<int>(recorders.size()); }
  std::string recorderAddress(int i) override { return at(i).address; }
  std::string recorderVendor(int i) override { return at(i).vendor; }
  std::string recorderProduct(int i) override { return at(i).product; }
  std::vector<std::string> refusedDevices() override { return refused; }
  bool selectRecorder(int i) override {
    if (i < 0 || i >= recorderCount()) return false;
    selected = i;
    return true;
  }
  int selectedRecorder() const override { return selected; }
  int maxWriteSpeed() override { return selected >= 0 ? at(selected).maxSpeed : 0; }
  void setWriteSpeed(int speed) override { speedSet = speed; }
  bool burnProofSupported() override { return selected >= 0 && at(selected).burnProof; }

  void readDisc() override { ++readCount; }
  bool discReady() override { return ready; }
  int discStatus() override { return status; }
  int discType() override { return type; }
  int sessionCount() override { return sessions; }
  int lastSessionStatus() override { return lastSession; }
  std::string volumeLabel() override { return label; }
  void setVolumeLabel(const std::string& text) override { labelWritten = text; }
  std::int64_t rootFolderCount() override { return folders; }
  std::vector<std::string> lastSessionFiles() override { return files; }
  bool closeFormerSession() override {
    ++closeCount;
    return closeSucceeds;
  }
  bool importPreviousSession() override {
    ++importCount;
    return importSucceeds;
  }
  std::int64_t freeCapacity() override { return free; }
  std::int64_t usedBytes() override { return 0; }
  // Grows by 1000 per file added, whatever the sources' sizes: three files give 3000.
  std::int64_t imageSize() override { return image.empty() ? 0 : static_cast<std::int64_t>(image.size()) * 1000; }
  bool addFile(const std::string& path, const std::string& source) override {
    image[path] = source;
    return true;
  }
  bool removeFile(const std::string& path) override { return image.erase(path) > 0; }
  int imageFileCount() override { return static_cast<int>(image.size()); }

  bool startWriting() override {
    if (!startSucceeds) return false;
    ++writesStarted;
    writing_ = true;
    if (events.PreparingToWrite) events.PreparingToWrite();
    return true;
  }
  bool writing() override { return writing_; }
  void cancelWriting() override {
    ++cancelCount;
    // Counted even when no write is running, but WriteError fires only for a write in progress.
    if (!writing_) return;
    writing_ = false;
    if (events.WriteError) events.WriteError(platform::kWriteErrorDevice, platform::kDeviceUnknownExtended);
  }
  void poll() override {
    if (!writing_ || end == WriteEnd::Never) return;
    writing_ = false;
    if (end == WriteEnd::Complete) {
      written.push_back(image);
      // Appended rather than replaced, so lastSessionFiles lists the files of every completed
      // write.
      for (const auto& [path, source] : image) files.push_back(path);
      image.clear();
      ++sessions;
      status = platform::kDiscOpen;
      if (events.WritingComplete) events.WritingComplete();
    } else if (events.WriteError) {
      events.WriteError(errorKind, errorCode);
    }
  }
  std::string extendedErrorData() override { return "fake recorder data"; }

 private:
  // vector::at throws std::out_of_range for an index outside `recorders`.
  Recorder& at(int i) { return recorders.at(static_cast<std::size_t>(i)); }
  bool writing_ = false;
};

}  // namespace strovia::test
