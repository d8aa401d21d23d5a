#pragma once
// The CD recorder's module (A_Strovia_CDWriterXP; its operations are plugged into the slots of
// destinations::discRecorder() in destinations/disc_image.h, through which delivery, the file copy
// and the run call them): writes a run's output to a disc through the CD recording control
// (platform/cd_recording_control.h). Delivery and the file copy put files into the control's disc
// image (AddImage2CD), take them out again when the disc is full (RemoveImage2CD), write the image
// as a new session (BurnCD) and prepare the next disc (OpenCopy2CD). The error-text functions turn
// the control's error reports into the fixed English texts of the recorder's event handlers.
//
// The control is created anew whenever the recorder list is loaded (the recorders are scanned again
// and the pseudo-recorders of the program settings read again); tests install their own factory.

#include "platform/cd_recording_control.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace strovia::destinations {

// True while a write is under way (BurnCD sets it; the end of the write and a new choice of
// recorder clear it).
extern bool g_CDBusy;
// How the last write ended: true after WritingComplete, false after WriteError or a write that did
// not end in time.
extern bool g_CDWriteCompleted;

// The recorder control of the main window (CDWriterXP1). Created on first use.
strovia::platform::CdRecordingControl& CDWriterXP1();
// Replaces the control by a new one from the factory (the recorders are looked for again). Refused
// (false) while a write is under way.
[[nodiscard]] bool recreateControl();
// The factory (tests install a fake); empty: the control on libburn with the pseudo-recorders of
// the program settings' [CDRecorders] section.
void setControlFactory(std::function<std::unique_ptr<strovia::platform::CdRecordingControl>()> factory);
// The pseudo-recorders listed in the program settings: [CDRecorders], one key per image file (its
// absolute path), the value its capacity in MiB (700 when blank). Other keys are logged and left out.
std::vector<strovia::platform::PseudoRecorder> pseudoRecordersOfSettings();

// The path in the image for `file` below `folder` (a drive prefix, a leading "//" or "/" dropped).
std::string imagePath(const std::string& folder, const std::string& file);
// Puts `file` into the image under `folder` (empty: the root). True when it was added.
bool AddImage2CD(const std::string& folder, const std::string& file);
// Takes out what AddImage2CD put there with the same folder and file.
void RemoveImage2CD(const std::string& folder, const std::string& file);
// Writes the image as a new session and waits for the end (10 seconds first, then at most 1801
// one-second waits; a write that has not ended then is cancelled). True when the disc was written,
// or when the image held nothing (nothing is written then).
[[nodiscard]] bool BurnCD();
// Reads the disc in the recorder and prepares it for a further session. False, after its message,
// when the disc cannot take one (closed, unknown state, a session that cannot be imported).
bool OpenCopy2CD();
// Closes an incomplete last session (used by OpenCopy2CD).
void CloseFormerSession();
// The bytes the image needs on the disc.
double imageBytesNeeded();

std::string GetWriteErrorText(strovia::platform::CdRecordingControl& control, std::int32_t kind, std::int32_t code);
std::string GetFileErrorText(std::int32_t kind, const std::string& file);
std::string GetDeviceErrorText(std::int32_t code);

}  // namespace strovia::destinations
