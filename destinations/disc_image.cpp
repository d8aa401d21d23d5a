#include "destinations/disc_image.h"

#include "common/error_log.h"
#include "destinations/disk.h"
#include "engine/archive_state_store.h"
#include "engine/run_state.h"

#include <set>

namespace strovia::destinations {
namespace {

constexpr const char* kBurnPlace = "burnDisc of Modul QVZ_CDWriterXP";

// The archive-state parts whose files are in the image and not yet on a disc.
std::set<std::string>& partsInImage() {
  static std::set<std::string> parts;
  return parts;
}

}  // namespace

bool discImageAvailable() {
  using namespace A_Strovia_CDWriterXP;
  return AddImage2CD && RemoveImage2CD && BurnCD && OpenCopy2CD && imageBytesNeeded && A_Strovia_Disk::FreeCdSpace;
}

bool imageFitsDisc() { return A_Strovia_Disk::FreeCdSpace() >= A_Strovia_CDWriterXP::imageBytesNeeded(); }

bool imageIsEmpty() { return A_Strovia_CDWriterXP::imageBytesNeeded() <= 0; }

void addedToImage(const std::string& partId) { partsInImage().insert(partId); }

bool burnDisc() {
  bool written = false;
  try {
    written = A_Strovia_CDWriterXP::BurnCD();
  } catch (...) {
    reportCurrentException(kBurnPlace, 2);
  }
  std::set<std::string> parts;
  parts.swap(partsInImage());
  for (const std::string& part : parts) {
    try {
      if (written) {
        engine::archiveStateStore().commitPart(part);
      } else {
        engine::archiveStateStore().discardPart(part);
      }
    } catch (...) {
      reportCurrentException(kBurnPlace, 3);
    }
  }
  return written;
}

std::string fileCopyImagePart() {
  return "file copy to disc@" + std::to_string(engine::runState().runStartTime.time_since_epoch().count());
}

}  // namespace strovia::destinations
