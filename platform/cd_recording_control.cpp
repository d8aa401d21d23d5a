#include "platform/cd_recording_control.h"

#include <dirent.h>
#include <stdint.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <libisofs/libisofs.h>
// In C++, libburn declares itself in the namespace burn, where libisoburn's header expects it.
#include <libburn/libburn.h>
using namespace burn;
#include <libisoburn/libisoburn.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>

namespace strovia::platform {
namespace {

constexpr std::int64_t kBlock = 2048;
constexpr int kCdKilobytesPerX = 176;
constexpr int kDvdKilobytesPerX = 1385;
// What a new session needs beside the files' data: volume descriptors and path tables, the
// alignment of an emulated session to 32 blocks, and the directory records of both name trees
// (a generous figure per file, so a session is never started that cannot end).
constexpr std::int64_t kSessionOverhead = 256 * 1024;
constexpr std::int64_t kPerFileOverhead = 4 * 1024;

// libburn's note, sent by a write thread once it is done with the drive (its transfer buffer given
// back, its write options let go): code 0x00020178 of libburn's message list, severity DEBUG. The
// drive's idle status does not tell this on an image file: there libburn reports the drive idle
// from inside the write thread, before the thread gives back the buffer that writing the image
// head (isoburn_activate_session) swaps in and out.
constexpr int kWriteThreadEndedCode = 0x00020178;
// How long that note is awaited once the drive reports idle. The thread sends it at once after a
// good write and half a second after a failed one; a write that libburn refused has no thread and
// no note, and ends as failed when this time is up.
constexpr std::chrono::seconds kWriteThreadEndWait{10};

std::int64_t roundUpToBlock(std::int64_t bytes) { return (bytes + kBlock - 1) / kBlock * kBlock; }

std::int64_t fileSize(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return -1;
  return static_cast<std::int64_t>(status.st_size);
}

// libburn's messages are queued, never printed: from SORRY up for the error reports, and during a
// write from DEBUG up, so that the write thread's note of its end is queued too.
void queueLibraryMessagesFrom(const char* severity) {
  burn_msgs_set_severities(const_cast<char*>(severity), const_cast<char*>("NEVER"), const_cast<char*>("strovia : "));
}

// libburn and libisoburn are set up once for the process.
bool libraryReady() {
  static std::once_flag once;
  static bool ready = false;
  std::call_once(once, [] {
    char message[1024] = {};
    if (isoburn_initialize(message, 0) <= 0) return;
    // The program's own signal handling stays as it is.
    burn_set_signal_handling(nullptr, nullptr, 1);
    queueLibraryMessagesFrom("SORRY");
    ready = true;
  });
  return ready;
}

// What libburn queued since the last look; the messages leave the queue.
struct LibraryMessages {
  std::string lastComplaint;      // the most recent message of severity SORRY or worse, for the error report
  bool writeThreadEnded = false;  // the write thread's note of its end was among them
};

LibraryMessages takeLibraryMessages() {
  LibraryMessages taken;
  int sorry = 0;
  burn_text_to_sev(const_cast<char*>("SORRY"), &sorry, 0);
  char text[BURN_MSGS_MESSAGE_LEN] = {};
  char severity[80] = {};
  int code = 0;
  int osErrno = 0;
  while (burn_msgs_obtain(const_cast<char*>("ALL"), &code, text, &osErrno, severity) > 0) {
    if (code == kWriteThreadEndedCode) taken.writeThreadEnded = true;
    int level = 0;
    if (burn_text_to_sev(severity, &level, 0) > 0 && level >= sorry) taken.lastComplaint = text;
  }
  return taken;
}

struct Recorder {
  std::string address;
  std::string vendor;
  std::string product;
  bool pseudo = false;
  std::int64_t capacity = 0;
};

class BurnRecordingControl : public CdRecordingControl {
 public:
  BurnRecordingControl(std::vector<PseudoRecorder> pseudoRecorders, bool scanDrives) {
    if (!libraryReady()) {
      error_ = "The CD recording libraries could not be started";
      return;
    }
    // The image files first: their positions do not move when a drive is plugged in or out.
    for (const PseudoRecorder& pseudo : pseudoRecorders) {
      Recorder recorder;
      recorder.address = "stdio:" + pseudo.path;
      recorder.vendor = "Image file";
      recorder.product = std::to_string(pseudo.capacityBytes / (1024 * 1024)) + " MiB";
      recorder.pseudo = true;
      recorder.capacity = pseudo.capacityBytes;
      recorders_.push_back(recorder);
    }
    if (scanDrives) scan();
  }

  ~BurnRecordingControl() override {
    if (writing_) {
      burn_drive_cancel(drive());
      while (drive() && (burn_drive_get_status(drive(), nullptr) != BURN_DRIVE_IDLE || !writeThreadOver())) {
        usleep(100000);
      }
      freeWriteJob();
      queueLibraryMessagesFrom("SORRY");
    }
    release();
  }

  // ---- Recorders ----
  int recorderCount() override { return static_cast<int>(recorders_.size()); }
  std::string recorderAddress(int index) override { return valid(index) ? recorders_[index].address : ""; }
  std::string recorderVendor(int index) override { return valid(index) ? recorders_[index].vendor : ""; }
  std::string recorderProduct(int index) override { return valid(index) ? recorders_[index].product : ""; }
  std::vector<std::string> refusedDevices() override { return refused_; }

  bool selectRecorder(int index) override {
    if (!valid(index)) return false;
    if (index != selected_) {
      release();
      selected_ = index;
      clearImage();
    }
    return true;
  }
  int selectedRecorder() const override { return selected_; }

  int maxWriteSpeed() override {
    if (!grab() || current().pseudo) return 0;
    const int kilobytes = burn_drive_get_write_speed(drive());
    return kilobytes / kilobytesPerX();
  }

  void setWriteSpeed(int speed) override {
    speed_ = speed;
    if (grab() && !current().pseudo) burn_drive_set_speed(drive(), 0, speed > 0 ? speed * kilobytesPerX() : 0);
  }

  bool burnProofSupported() override { return grab() && !current().pseudo; }

  // ---- The disc ----
  void readDisc() override {
    // A fresh look: the drive is taken anew, so a disc changed or written meanwhile is seen.
    if (!writing_) release();
    grab();
    readLastSession();
  }

  bool discReady() override {
    if (!grab()) return false;
    const burn_disc_status status = isoburn_disc_get_status(drive());
    return status == BURN_DISC_BLANK || status == BURN_DISC_APPENDABLE || status == BURN_DISC_FULL;
  }

  int discStatus() override {
    if (!grab()) return kDiscOther;
    switch (isoburn_disc_get_status(drive())) {
      case BURN_DISC_BLANK: return kDiscEmpty;
      case BURN_DISC_APPENDABLE: return kDiscOpen;
      case BURN_DISC_FULL: return kDiscClosed;
      default: return kDiscOther;
    }
  }

  int discType() override {
    if (!grab() || !discReady()) return kDiscTypeUnknown;
    if (current().pseudo || discStatus() == kDiscEmpty) return discStatus() == kDiscEmpty ? kDiscTypeUnknown : kDiscTypeCdRom;
    char typeText[80] = {};
    char discId[8] = {};
    char barCode[16] = {};
    int appCode = 0;
    int valid = 0;
    unsigned int id = 0;
    if (burn_disc_get_cd_info(drive(), typeText, &id, barCode, &appCode, &valid) <= 0) return kDiscTypeCdRom;
    (void)discId;
    const std::string type = typeText;
    if (type.find("CD-I") != std::string::npos) return kDiscTypeCdi;
    if (type.find("XA") != std::string::npos) return kDiscTypeCdRomXa;
    if (type.find("CD-DA") != std::string::npos || type.find("CD-ROM") != std::string::npos) return kDiscTypeCdRom;
    return kDiscTypeUnknown;
  }

  int sessionCount() override {
    if (!grab()) return 0;
    isoburn_toc_disc* disc = isoburn_toc_drive_get_disc(drive());
    if (!disc) return 0;
    int count = 0;
    isoburn_toc_disc_get_sessions(disc, &count);
    isoburn_toc_disc_free(disc);
    return count;
  }

  int lastSessionStatus() override {
    if (!grab()) return kSessionUnknown;
    if (discStatus() == kDiscEmpty) return kSessionEmpty;
    isoburn_toc_disc* disc = isoburn_toc_drive_get_disc(drive());
    if (!disc) return kSessionUnknown;
    const int incomplete = isoburn_toc_disc_get_incmpl_sess(disc);
    isoburn_toc_disc_free(disc);
    return incomplete > 0 ? kSessionIncomplete : kSessionClosed;
  }

  std::string volumeLabel() override { return label_; }
  void setVolumeLabel(const std::string& label) override { newLabel_ = label; }
  std::int64_t rootFolderCount() override { return rootFolders_; }
  std::vector<std::string> lastSessionFiles() override { return rootFiles_; }

  bool closeFormerSession() override {
    if (!grab()) return false;
    if (current().pseudo) return true;  // an image file's sessions are always complete
    burn_write_opts* options = burn_write_opts_new(drive());
    if (!options) return false;
    const int closed = burn_disc_close_damaged(options, 0);
    burn_write_opts_free(options);
    return closed > 0;
  }

  bool importPreviousSession() override { return grab() && readImage(); }

  // ---- Space ----
  std::int64_t freeCapacity() override {
    if (!grab()) return 0;
    if (current().pseudo) {
      // The file system's free space says nothing about the "disc": its capacity less what its
      // sessions hold.
      int lba = 0;
      int nwa = 0;
      std::int64_t used = 0;
      if (discStatus() != kDiscEmpty && isoburn_disc_track_lba_nwa(drive(), nullptr, 0, &lba, &nwa) == 1) {
        used = static_cast<std::int64_t>(nwa) * kBlock;
      }
      return std::max<std::int64_t>(0, current().capacity - used);
    }
    if (discStatus() != kDiscEmpty && discStatus() != kDiscOpen) return 0;
    return static_cast<std::int64_t>(isoburn_disc_available_space(drive(), nullptr));
  }

  std::int64_t usedBytes() override {
    if (!grab() || discStatus() == kDiscEmpty) return 0;
    isoburn_toc_disc* disc = isoburn_toc_drive_get_disc(drive());
    if (!disc) return 0;
    const std::int64_t sectors = isoburn_toc_disc_get_sectors(disc);
    isoburn_toc_disc_free(disc);
    return sectors * kBlock;
  }

  std::int64_t imageSize() override {
    if (image_.empty()) return 0;
    std::int64_t size = kSessionOverhead;
    for (const auto& [path, source] : image_) size += roundUpToBlock(std::max<std::int64_t>(0, fileSize(source)));
    size += kPerFileOverhead * static_cast<std::int64_t>(image_.size() + rootFiles_.size());
    return size;
  }

  // ---- The image ----
  bool addFile(const std::string& imagePath, const std::string& sourceFile) override {
    if (imagePath.empty() || imagePath.front() == '/' || fileSize(sourceFile) < 0) return false;
    // Every name stays inside the disc's tree.
    std::size_t start = 0;
    for (;;) {
      const std::size_t slash = imagePath.find('/', start);
      const std::string name = imagePath.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
      if (name.empty() || name == "." || name == "..") return false;
      if (slash == std::string::npos) break;
      start = slash + 1;
    }
    image_[imagePath] = sourceFile;
    return true;
  }

  bool removeFile(const std::string& imagePath) override { return image_.erase(imagePath) > 0; }
  int imageFileCount() override { return static_cast<int>(image_.size()); }

  // ---- Writing ----
  bool startWriting() override {
    if (writing_ || image_.empty()) return false;
    error_.clear();
    if (!grab()) return fail("The recorder " + current().address + " cannot be opened");
    if (!readImage()) return false;
    IsoImage* image = isoburn_get_attached_image(drive());
    if (!image) return fail("No disc image could be prepared");
    if (!newLabel_.empty()) iso_image_set_volume_id(image, newLabel_.c_str());
    for (const auto& [path, source] : image_) {
      if (!addToTree(image, path, source)) {
        iso_image_unref(image);
        return false;
      }
    }
    iso_image_unref(image);

    if (isoburn_igopt_new(&imageOptions_, 0) <= 0) return fail("No image options");
    isoburn_igopt_set_level(imageOptions_, 3);
    int extensions = 0;
    if (settings.rockRidge) extensions |= isoburn_igopt_rockridge;
    if (settings.joliet) extensions |= isoburn_igopt_joliet;
    isoburn_igopt_set_extensions(imageOptions_, extensions);
    isoburn_igopt_set_relaxed(imageOptions_, isoburn_igopt_allow_deep_paths);
    if (isoburn_prepare_disc(drive(), &disc_, imageOptions_) <= 0) {
      freeWriteJob();
      return fail("The session could not be prepared");
    }
    if (current().pseudo) {
      // Never past the capacity of the "disc".
      const std::int64_t needed = sessionBytes();
      if (needed > freeCapacity()) {
        isoburn_cancel_prepared_write(drive(), nullptr, 0);
        freeWriteJob();
        error_ = "The session needs " + std::to_string(needed) + " bytes, the disc has " +
                 std::to_string(freeCapacity()) + " free";
        failedCode_ = kDevicePastEndOfMedia;
        return false;
      }
    }
    writeOptions_ = burn_write_opts_new(drive());
    burn_write_opts_set_perform_opc(writeOptions_, 0);
    burn_write_opts_set_multi(writeOptions_, settings.multiSession && !settings.closeDisc ? 1 : 0);
    burn_write_opts_set_simulate(writeOptions_, settings.simulate ? 1 : 0);
    burn_write_opts_set_underrun_proof(writeOptions_, settings.burnProof ? 1 : 0);
    if (!current().pseudo) burn_drive_set_speed(drive(), 0, speed_ > 0 ? speed_ * kilobytesPerX() : 0);
    trackAnnounced_ = false;
    cacheAnnounced_ = false;
    closingTrack_ = false;
    closingSession_ = false;
    cancelled_ = false;
    said_.clear();
    writeThreadEnded_ = false;
    idleSince_.reset();
    takeLibraryMessages();  // what was said before this write is not its concern
    queueLibraryMessagesFrom("DEBUG");
    isoburn_disc_write(writeOptions_, disc_);
    writing_ = true;
    if (events.PreparingToWrite) events.PreparingToWrite();
    return true;
  }

  bool writing() override { return writing_; }

  void cancelWriting() override {
    if (!writing_) return;
    cancelled_ = true;
    burn_drive_cancel(drive());
  }

  void poll() override {
    if (!writing_ || polling_) return;
    polling_ = true;
    burn_progress progress {};
    const burn_drive_status status = burn_drive_get_status(drive(), &progress);
    if (status != BURN_DRIVE_IDLE) {
      idleSince_.reset();
      report(status, progress);
    } else if (writeThreadOver()) {
      finishWrite();
    }
    polling_ = false;
  }

  std::string extendedErrorData() override { return error_; }

  int failedCode() const { return failedCode_; }

 private:
  bool valid(int index) const { return index >= 0 && index < static_cast<int>(recorders_.size()); }
  const Recorder& current() const { return recorders_[static_cast<std::size_t>(selected_)]; }
  burn_drive* drive() const { return infos_ ? infos_[0].drive : nullptr; }

  int kilobytesPerX() {
    int profile = 0;
    char name[80] = {};
    if (drive() && burn_disc_get_profile(drive(), &profile, name) == 1 && profile >= 0x10) return kDvdKilobytesPerX;
    return kCdKilobytesPerX;
  }

  bool fail(const std::string& text) {
    const std::string library = takeLibraryMessages().lastComplaint;
    error_ = library.empty() ? text : text + ": " + library;
    failedCode_ = kDeviceUnknownExtended;
    return false;
  }

  void scan() {
    burn_drive_info* found = nullptr;
    unsigned int count = 0;
    // The scan runs in libburn's own thread and is asked for its result until it has one; until
    // then it counts as an operation going on, which would refuse every later write.
    int scanned = 0;
    for (int i = 0; i < 6000 && (scanned = burn_drive_scan(&found, &count)) == 0; ++i) usleep(10000);
    if (scanned > 0 && found) {
      for (unsigned int i = 0; i < count; ++i) {
        char address[BURN_DRIVE_ADR_LEN] = {};
        if (burn_drive_get_adr(&found[i], address) <= 0) continue;
        Recorder recorder;
        recorder.address = address;
        recorder.vendor = found[i].vendor;
        recorder.product = found[i].product;
        recorders_.push_back(recorder);
      }
      burn_drive_info_free(found);
    }
    // Optical drives that exist but that this user may not open: libburn does not list them.
    if (DIR* dev = opendir("/dev")) {
      while (dirent* entry = readdir(dev)) {
        const std::string name = entry->d_name;
        if (name.rfind("sr", 0) != 0 || name.size() < 3 || !std::isdigit(static_cast<unsigned char>(name[2]))) continue;
        const std::string path = "/dev/" + name;
        const bool listed = std::any_of(recorders_.begin(), recorders_.end(),
                                        [&](const Recorder& r) { return r.address == path; });
        if (!listed && access(path.c_str(), R_OK | W_OK) != 0) refused_.push_back(path);
      }
      closedir(dev);
    }
    std::sort(refused_.begin(), refused_.end());
  }

  bool grab() {
    if (!valid(selected_)) return false;
    if (infos_) return true;
    std::string address = current().address;
    // Bit 0: load the tray.
    if (isoburn_drive_aquire(&infos_, address.data(), 1) <= 0) {
      if (infos_) burn_drive_info_free(infos_);
      infos_ = nullptr;
      fail("The recorder " + address + " cannot be opened");
      return false;
    }
    return true;
  }

  void release() {
    if (!infos_) return;
    isoburn_drive_release(infos_[0].drive, 0);
    burn_drive_info_free(infos_);
    infos_ = nullptr;
    imageRead_ = false;
  }

  void clearImage() {
    image_.clear();
    rootFiles_.clear();
    rootFolders_ = 0;
    label_.clear();
  }

  // Loads the disc's last session (or an empty image on a blank disc) and attaches it to the drive.
  bool readImage() {
    if (imageRead_) return true;
    isoburn_read_opts* options = nullptr;
    if (isoburn_ropt_new(&options, 0) <= 0) return fail("No read options");
    isoburn_ropt_set_extensions(options, isoburn_ropt_noiso1999);
    IsoImage* image = nullptr;
    const int read = isoburn_read_image(drive(), options, &image);
    isoburn_ropt_destroy(&options, 0);
    if (read <= 0) return fail("The disc's last session could not be read");
    if (image) iso_image_unref(image);  // the drive keeps its own reference
    imageRead_ = true;
    readTree();
    return true;
  }

  // The names, label and folders of the last session, read without taking it into the image.
  void readLastSession() {
    rootFiles_.clear();
    rootFolders_ = 0;
    label_.clear();
    if (!drive() || (discStatus() != kDiscOpen && discStatus() != kDiscClosed)) return;
    readImage();
  }

  void readTree() {
    rootFiles_.clear();
    rootFolders_ = 0;
    IsoImage* image = isoburn_get_attached_image(drive());
    if (!image) return;
    if (const char* id = iso_image_get_volume_id(image)) label_ = id;
    IsoDirIter* iterator = nullptr;
    if (iso_dir_get_children(iso_image_get_root(image), &iterator) == 1) {
      IsoNode* node = nullptr;
      while (iso_dir_iter_next(iterator, &node) == 1) {
        if (iso_node_get_type(node) == LIBISO_DIR) ++rootFolders_;
        if (iso_node_get_type(node) == LIBISO_FILE) rootFiles_.push_back(iso_node_get_name(node));
      }
      iso_dir_iter_free(iterator);
    }
    iso_image_unref(image);
  }

  // Puts `source` into the tree at `path`, making its folders; a file of the same name is replaced.
  bool addToTree(IsoImage* image, const std::string& path, const std::string& source) {
    IsoDir* folder = iso_image_get_root(image);
    std::size_t start = 0;
    for (std::size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', start)) {
      const std::string name = path.substr(start, slash - start);
      start = slash + 1;
      if (name.empty()) continue;
      IsoNode* node = nullptr;
      if (iso_dir_get_node(folder, name.c_str(), &node) == 1 && iso_node_get_type(node) == LIBISO_DIR) {
        folder = reinterpret_cast<IsoDir*>(node);
        continue;
      }
      if (node) iso_node_remove(node);
      IsoDir* created = nullptr;
      if (iso_tree_add_new_dir(folder, name.c_str(), &created) < 0) return fileError(1, source);
      folder = created;
    }
    const std::string name = path.substr(start);
    IsoNode* existing = nullptr;
    if (iso_dir_get_node(folder, name.c_str(), &existing) == 1) iso_node_remove(existing);
    IsoNode* added = nullptr;
    if (iso_tree_add_new_node(image, folder, name.c_str(), source.c_str(), &added) < 0) return fileError(0, source);
    return true;
  }

  bool fileError(int kind, const std::string& file) {
    fail("The file " + file + " could not be put into the disc image");
    if (events.FileError) events.FileError(kind, file);
    return false;
  }

  std::int64_t sessionBytes() const {
    std::int64_t sectors = 0;
    int sessions = 0;
    burn_session** list = burn_disc_get_sessions(disc_, &sessions);
    for (int s = 0; s < sessions; ++s) {
      int tracks = 0;
      burn_track** trackList = burn_session_get_tracks(list[s], &tracks);
      for (int t = 0; t < tracks; ++t) sectors += burn_track_get_sectors(trackList[t]);
    }
    return sectors * kBlock;
  }

  void report(burn_drive_status status, const burn_progress& progress) {
    int fifoSize = 0;
    int fifoFree = 0;
    char* fifoText = nullptr;
    if (isoburn_get_fifo_status(drive(), &fifoSize, &fifoFree, &fifoText) >= 0 && fifoSize > 0) {
      if (!cacheAnnounced_ && events.CachingTrackSize) events.CachingTrackSize(0, fifoSize);
      cacheAnnounced_ = true;
      if (events.CachingTrackStatus) events.CachingTrackStatus(fifoSize - fifoFree);
    }
    if (status == BURN_DRIVE_WRITING && progress.sectors > 0) {
      const int track = progress.track + 1;
      if (!trackAnnounced_ && events.PreparingToWriteTrack) {
        events.PreparingToWriteTrack(track, static_cast<std::int64_t>(progress.sectors) * kBlock);
      }
      trackAnnounced_ = true;
      if (events.WritingTrack) events.WritingTrack(track, static_cast<std::int64_t>(progress.sector) * kBlock, 0);
    }
    if (status == BURN_DRIVE_CLOSING_TRACK && !closingTrack_) {
      closingTrack_ = true;
      if (events.ClosingTrack) events.ClosingTrack(0);
    }
    if (status == BURN_DRIVE_CLOSING_SESSION && !closingSession_) {
      closingSession_ = true;
      if (events.ClosingSession) events.ClosingSession();
    }
  }

  // Called while the drive reports idle: true once libburn's write thread has said that it is done
  // with the drive, or once it has not said so within kWriteThreadEndWait (the write then fails).
  bool writeThreadOver() {
    collectLibraryMessages();
    if (writeThreadEnded_) return true;
    const auto now = std::chrono::steady_clock::now();
    if (!idleSince_) idleSince_ = now;
    return now - *idleSince_ >= kWriteThreadEndWait;
  }

  void collectLibraryMessages() {
    LibraryMessages taken = takeLibraryMessages();
    if (taken.writeThreadEnded) writeThreadEnded_ = true;
    if (!taken.lastComplaint.empty()) said_ = taken.lastComplaint;
  }

  void finishWrite() {
    const std::int64_t total = disc_ ? sessionBytes() : 0;
    // libisofs' thread that produces the image may still be ending; the session is completed only
    // once it has.
    isoburn_sync_after_write(drive(), nullptr, 0);
    collectLibraryMessages();
    queueLibraryMessagesFrom("SORRY");
    // libburn counts a write it refused (nothing written) as written well; what it said tells.
    const bool wroteWell = !cancelled_ && writeThreadEnded_ && said_.empty() && isoburn_drive_wrote_well(drive()) == 1;

    bool activated = false;
    if (wroteWell) activated = isoburn_activate_session(drive()) > 0;
    if (!wroteWell || !activated) {
      const std::string reason = cancelled_          ? "The write was cancelled"
                                 : writeThreadEnded_ ? "The session was not written completely"
                                                     : "The recorder's write was not seen to end";
      error_ = said_.empty() ? reason : reason + ": " + said_;
      failedCode_ = kDeviceUnknownExtended;
    }
    freeWriteJob();
    writing_ = false;
    // The disc has changed: it is read afresh, and what was written leaves the image.
    release();
    if (wroteWell && activated) {
      // A write quicker than the looks at it still shows its track, written to the end.
      if (!trackAnnounced_ && events.PreparingToWriteTrack) events.PreparingToWriteTrack(1, total);
      if (events.WritingTrack) events.WritingTrack(1, total, 0);
      image_.clear();
      readLastSession();
      if (events.WritingComplete) events.WritingComplete();
    } else {
      readLastSession();
      if (events.WriteError) events.WriteError(kWriteErrorDevice, kDeviceUnknownExtended);
    }
  }

  void freeWriteJob() {
    if (disc_) burn_disc_free(disc_);
    disc_ = nullptr;
    if (writeOptions_) burn_write_opts_free(writeOptions_);
    writeOptions_ = nullptr;
    if (imageOptions_) isoburn_igopt_destroy(&imageOptions_, 0);
    imageOptions_ = nullptr;
  }

  std::vector<Recorder> recorders_;
  std::vector<std::string> refused_;
  int selected_ = -1;
  burn_drive_info* infos_ = nullptr;
  bool imageRead_ = false;
  std::map<std::string, std::string> image_;  // path in the image -> source file
  std::vector<std::string> rootFiles_;
  std::int64_t rootFolders_ = 0;
  std::string label_;
  std::string newLabel_;
  int speed_ = 0;
  std::string error_;
  int failedCode_ = 0;
  // The write under way.
  bool writing_ = false;
  bool polling_ = false;
  bool cancelled_ = false;
  bool writeThreadEnded_ = false;  // libburn's write thread has sent its note of its end
  std::optional<std::chrono::steady_clock::time_point> idleSince_;  // first look at the drive idle
  std::string said_;  // libburn's latest complaint during the write
  bool trackAnnounced_ = false;
  bool cacheAnnounced_ = false;
  bool closingTrack_ = false;
  bool closingSession_ = false;
  burn_disc* disc_ = nullptr;
  burn_write_opts* writeOptions_ = nullptr;
  isoburn_imgen_opts* imageOptions_ = nullptr;
};

}  // namespace

std::unique_ptr<CdRecordingControl> makeBurnRecordingControl(std::vector<PseudoRecorder> pseudoRecorders,
                                                            bool scanDrives) {
  return std::make_unique<BurnRecordingControl>(std::move(pseudoRecorders), scanDrives);
}

}  // namespace strovia::platform
