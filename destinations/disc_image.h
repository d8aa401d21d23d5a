#pragma once
// The disc image of the CD recorder, as archive delivery and the file copy use it. The recorder's
// module (A_Strovia_CDWriterXP) plugs its operations into discRecorder() at start-up; while any of
// them is empty the recorder is not available (discImageAvailable() is false) and a delivery to it fails
// with an error-log line instead of claiming a disc that was never written.
//
// What is in the image reaches the disc only when the image is burnt, so the archive bits of the
// files it holds may be cleared only then: whoever adds to the image names the archive-state part
// whose pending clears ride on it (addedToImage), and burnDisc() commits those parts when the burn
// succeeded and discards them when it failed; their files stay in the run's totals, or leave them
// (engine/run_totals.h). The backup run burns the last disc of a "File copy" run through
// burnDisc(), never through BurnCD directly.

#include "common/seam.h"

#include <string>
#include <vector>

namespace strovia::destinations {

struct DiscRecorder {
  SeamSet seams{"destinations::discRecorder"};

  // Adds `file` to the image below `imageFolder` (empty: the image's root). True when it was added.
  Seam<bool(const std::string& imageFolder, const std::string& file)> AddImage2CD{seams, "AddImage2CD"};
  // Takes `file` out of the image again (the same folder as it was added under).
  Seam<void(const std::string& imageFolder, const std::string& file)> RemoveImage2CD{seams, "RemoveImage2CD"};
  // Writes the image to the disc and waits until the recorder is done. True when the disc was written.
  Seam<bool()> BurnCD{seams, "BurnCD"};
  // Reads the disc in the recorder and prepares it for a further session. False when it cannot
  // take one (the user was told why).
  Seam<bool()> OpenCopy2CD{seams, "OpenCopy2CD"};
  // Whether the disc in the recorder is blank (what does not fit it fits no disc of its kind).
  Seam<bool()> discIsBlank{seams, "discIsBlank"};
  // The address of the chosen recorder (its device node, or "stdio:" and an image file).
  Seam<std::string()> recorderAddress{seams, "recorderAddress"};
  // The names of the files at the root of the disc's last session.
  Seam<std::vector<std::string>()> listDiscFiles{seams, "listDiscFiles"};
  // The bytes the whole image needs on the disc: the control's image size passed through its size
  // conversion with the second argument 1 (the conversion FreeCdSpace applies to the free capacity).
  Seam<double()> imageBytesNeeded{seams, "imageBytesNeeded"};
  // The free bytes of the disc in the recorder (fMainForm.FreeCdSpace), which
  // A_Strovia_Disk::Get_DiskFree answers while the recorder is ticked.
  Seam<double()> FreeCdSpace{seams, "FreeCdSpace"};
  // The media panel's recorder branch (disc state, sizes, g_MediaFreeSpace), which answers whether
  // the disc is usable; A_Strovia_Disk::Update_Media takes it while the recorder is ticked.
  Seam<bool()> updateCdRecorderMedia{seams, "updateCdRecorderMedia"};
};

// The program's one CD recorder, as delivery, the file copy and the media panel reach it.
DiscRecorder& discRecorder();

// Whether the recorder's module has plugged in every operation of discRecorder() that a delivery
// to the disc needs.
bool discImageAvailable();

// Whether the image as it stands fits the disc in the recorder.
bool imageFitsDisc();
// Whether the image holds nothing yet (it needs no bytes).
bool imageIsEmpty();

// The pending archive-bit clears of `partId`, and its files in the run's totals, ride on the image:
// they take effect when it is burnt.
void addedToImage(const std::string& partId);

// Burns the image (BurnCD) and commits the archive-state parts that rode on it, or discards them
// when the burn failed; a failed burn fails the run (what rode on the image stays in the temporary
// folder). `heldPart`, when the burn succeeds, stays in the run's totals but is not committed: its
// delivery commits it once the part has reached its other destinations too (the FTP server).
// True when the disc was written.
[[nodiscard]] bool burnDisc(const std::string& heldPart = {});

// The disc in the recorder is full or cannot take a session: asks for the next disc (text 308)
// until one is prepared (OpenCopy2CD). False on Cancel; an unattended run ("/run") cannot wait for
// a disc and answers Cancel at once.
[[nodiscard]] bool askForNextDisc();

// The archive-state part under which the file copy records the clears of the files it puts into
// the image of this run.
std::string fileCopyImagePart();

}  // namespace strovia::destinations
