/*
 * Keeps the set of archive-state parts whose clears ride on the disc image and settles them when
 * the image is burnt. addedToImage must come before burnDisc, which drains the set: each part is
 * kept in or taken out of the run's totals, then committed or discarded. askForNextDisc prompts
 * until a disc is prepared or the user cancels.
 */
#include "destinations/disc_image.h"

#include "common/error_log.h"
#include "common/language.h"
#include "platform/base/product.h"
#include "engine/archive_state_store.h"
#include "engine/run_state.h"
#include "engine/run_totals.h"
#include "platform/ui_services.h"
#include "common/program_values.h"
#include "common/text_ids.h"

#include <set>

namespace strovia::destinations {
namespace {

constexpr const char* kBurnPlace = "burnDisc of Modul QVZ_CDWriterXP";
constexpr const char* kNextDiscPlace = "askForNextDisc of Modul QVZ_CDWriterXP";

// The archive-state parts whose files are in the image and not yet on a disc.
std::set<std::string>& partsInImage() {
  static std::set<std::string> parts;
  return parts;
}

}  // namespace

DiscRecorder& discRecorder() {
  static DiscRecorder recorder;
  return recorder;
}

bool discImageAvailable() {
  const DiscRecorder& writer = discRecorder();
  return writer.AddImage2CD && writer.RemoveImage2CD && writer.BurnCD && writer.OpenCopy2CD && writer.imageBytesNeeded &&
         writer.FreeCdSpace;
}

// Equal values fit, since the comparison is >=; e.g. 700 MiB free and 700 MiB needed gives true.
bool imageFitsDisc() { return discRecorder().FreeCdSpace() >= discRecorder().imageBytesNeeded(); }

// A size of zero or below counts as empty.
bool imageIsEmpty() { return discRecorder().imageBytesNeeded() <= 0; }

void addedToImage(const std::string& partId) { partsInImage().insert(partId); }

bool burnDisc(const std::string& heldPart) {
  bool written = false;
  try {
    written = discRecorder().BurnCD();
  } catch (...) {
    reportCurrentException(kBurnPlace, 2);
  }
  // What rode on the image reached no disc: the run has failed, and keeps its temporary files.
  if (!written) engine::runState().deliveryFailed = true;
  // Swapping empties the shared set at once, so parts added after this burn belong to the next
  // image, whatever the commits below do.
  std::set<std::string> parts;
  parts.swap(partsInImage());
  for (const std::string& part : parts) {
    if (written) {
      engine::keepPartInTotals(part);
    } else {
      engine::takePartOutOfTotals(part);
    }
    // The held part still had its totals kept above; only its commit waits for its delivery.
    if (written && part == heldPart) continue;  // its delivery commits it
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

bool askForNextDisc() {
  for (;;) {
    if (g_RunMode) {
      QVZ_ErrorLog::ReportError(false, product::kProductName, kNextDiscPlace, 1, 0,
                                langText(kTextDiscFull) + " (an unattended run cannot wait for a disc: Cancel)");
      return false;
    }
    if (platform::MsgBox(langText(kTextDiscFull), platform::vbOKCancel | platform::vbExclamation, product::kAppName) !=
        platform::vbOK) {
      return false;
    }
    // A false from OpenCopy2CD has already shown its message, so the loop asks again; only Cancel
    // or a prepared disc ends it.
    if (discRecorder().OpenCopy2CD()) return true;
  }
}

// Every call in one run yields the same id, so all of a run's file-copy clears share one part.
std::string fileCopyImagePart() {
  return "file copy to disc@" + std::to_string(engine::runState().runStartTime.time_since_epoch().count());
}

}  // namespace strovia::destinations
