#pragma once
// The CD recording control (CDWriterXP1 of the main window): recorders, the disc in the chosen one,
// a disc image of files to write, and the writing of that image as a new session.
//
// The recorders are pseudo-recorders, image files that the user lists in the program settings
// (section [CDRecorders]), followed by the optical drives that libburn finds. A pseudo-recorder's address is
// "stdio:" and the file's path; libisoburn gives such a file sessions like a disc, and its capacity
// is the program's own figure (libburn would write past any size a file system allows).
//
// All sizes are bytes (64-bit). Writing runs in libburn's own thread; poll(), called from the event
// pump on the window's thread, raises the events below there, so every handler runs on the one
// thread of the program. Every started write ends with WriteError or WritingComplete.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace strovia::platform {

// Disc status, last-session status and disc type as the control reports them.
inline constexpr int kDiscEmpty = 0, kDiscOpen = 1, kDiscClosed = 2, kDiscOther = 3;
inline constexpr int kSessionEmpty = 0, kSessionIncomplete = 1, kSessionUnknown = 2, kSessionClosed = 3;
inline constexpr int kDiscTypeCdRom = 0, kDiscTypeCdi = 16, kDiscTypeCdRomXa = 32, kDiscTypeUnknown = 255;

// Write-error kinds and the device codes the control reports with kind 3.
inline constexpr int kWriteErrorDevice = 3;
inline constexpr int kDeviceWritingError = 1005;       // writing failed, cause unknown
inline constexpr int kDeviceNotReady = 1002;           // no disc, or the drive cannot be used
inline constexpr int kDevicePastEndOfMedia = 1021;     // the session does not fit the disc
inline constexpr int kDeviceUnknownExtended = 1051;    // see extendedErrorData()

// A pseudo-recorder of the program settings: an image file and its capacity.
struct PseudoRecorder {
  std::string path;           // absolute path of the image file
  std::int64_t capacityBytes; // what the "disc" holds
};

struct CdRecorderEvents {
  std::function<void(std::int64_t ignored, std::int64_t amountToCache)> CachingTrackSize;
  std::function<void(std::int64_t amountCached)> CachingTrackStatus;
  std::function<void()> PreparingToWrite;
  std::function<void(int track, std::int64_t trackSize)> PreparingToWriteTrack;
  std::function<void(int track, std::int64_t amountWritten, std::int64_t ignored)> WritingTrack;
  std::function<void(std::int64_t number)> ReadingFile;
  std::function<void()> CreatingDirectories;
  std::function<void(int ignored)> ClosingTrack;
  std::function<void()> ClosingSession;
  std::function<void()> ClosingDisc;
  std::function<void(int kind, const std::string& file)> FileError;
  std::function<void(int kind, int code)> WriteError;
  std::function<void()> WritingComplete;
};

// The settings made before each write.
struct CdWriteSettings {
  int writeMode = 1;          // 1: track at once
  bool simulate = false;      // a test write that records nothing
  bool multiSession = true;   // the disc stays open for further sessions
  bool joliet = true;         // Joliet names beside ISO 9660
  bool closeDisc = false;     // no further session after this one
  bool rockRidge = true;      // Rock Ridge names, so archive names keep their full length
  bool burnProof = false;     // buffer under-run protection
};

class CdRecordingControl {
 public:
  virtual ~CdRecordingControl() = default;

  CdRecorderEvents events;
  CdWriteSettings settings;

  // ---- Recorders ----
  virtual int recorderCount() = 0;
  // The recorder's address (device node, or "stdio:" and the image file), and two descriptions.
  virtual std::string recorderAddress(int index) = 0;
  virtual std::string recorderVendor(int index) = 0;
  virtual std::string recorderProduct(int index) = 0;
  // Devices that exist but that this user may not open (a real drive needs the group cdrom).
  virtual std::vector<std::string> refusedDevices() = 0;
  // Chooses recorder `index` (releasing the one chosen before). False when there is none such.
  [[nodiscard]] virtual bool selectRecorder(int index) = 0;
  virtual int selectedRecorder() const = 0;
  // The fastest write speed of the chosen recorder and its disc as a multiple ("x": CD 176 kB/s,
  // DVD 1385 kB/s); below 1 when not known (a pseudo-recorder has none).
  virtual int maxWriteSpeed() = 0;
  virtual void setWriteSpeed(int speed) = 0;
  virtual bool burnProofSupported() = 0;

  // ---- The disc in the chosen recorder (readDisc refreshes what follows) ----
  virtual void readDisc() = 0;
  virtual bool discReady() = 0;
  virtual int discStatus() = 0;
  virtual int discType() = 0;
  virtual int sessionCount() = 0;
  virtual int lastSessionStatus() = 0;
  virtual std::string volumeLabel() = 0;
  virtual void setVolumeLabel(const std::string& label) = 0;
  // The number of folders at the root of the disc's last session.
  virtual std::int64_t rootFolderCount() = 0;
  // The names of the files at the root of the disc's last session (empty for a blank disc).
  virtual std::vector<std::string> lastSessionFiles() = 0;
  // Closes an incomplete last session. True on success.
  [[nodiscard]] virtual bool closeFormerSession() = 0;
  // Takes the files of the disc's last session into the image, so the next session shows them
  // beside the new ones. True on success (a blank disc has nothing to import: true).
  [[nodiscard]] virtual bool importPreviousSession() = 0;

  // ---- Space, in bytes ----
  virtual std::int64_t freeCapacity() = 0;
  // What the disc's sessions hold.
  virtual std::int64_t usedBytes() = 0;
  // What writing the image as it stands needs on the disc (0 while it holds no file).
  virtual std::int64_t imageSize() = 0;

  // ---- The image ----
  // `imagePath` is relative, "/" separated. True when the file was taken.
  [[nodiscard]] virtual bool addFile(const std::string& imagePath, const std::string& sourceFile) = 0;
  [[nodiscard]] virtual bool removeFile(const std::string& imagePath) = 0;
  virtual int imageFileCount() = 0;

  // ---- Writing ----
  // Starts writing the image as a new session. False when the write could not begin.
  [[nodiscard]] virtual bool startWriting() = 0;
  // Whether a write is under way.
  virtual bool writing() = 0;
  // Asks a running write to end; it then ends with WriteError.
  virtual void cancelWriting() = 0;
  // Raises the events of a running write; called from the event pump.
  virtual void poll() = 0;
  // What the recorder said about the last failure.
  virtual std::string extendedErrorData() = 0;
};

// The control on libisoburn, libburn and libisofs: these pseudo-recorders, then the drives that
// libburn finds (scanning for drives only when `scanDrives`).
std::unique_ptr<CdRecordingControl> makeBurnRecordingControl(std::vector<PseudoRecorder> pseudoRecorders,
                                                            bool scanDrives = true);

}  // namespace strovia::platform
