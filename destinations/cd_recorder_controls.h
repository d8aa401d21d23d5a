#pragma once
// The main window's CD recorder controls: the switch chkUseCDRecorder, the recorder list cboDevices,
// the write-speed list cboWriteSpeed and chkUseBurnProof; the recorder rows of the media panel
// (SetStatusCDR); the disc's free bytes (FreeCdSpace); and the handlers of the recorder control's
// events, which show a write's progress in txtNews and ProgressBar3 and end BurnCD's wait.
//
// A recorder is named by its address: a device node such as /dev/sr0, or "stdio:" and an image
// file configured as a pseudo-recorder. While a write runs, neither the recorder nor its speed can
// be changed (libburn would go on writing while the wait for it ended).

#include "platform/cd_recording_control.h"

#include <cstdint>
#include <string>

namespace strovia::forms {
class MainForm;
}

namespace strovia::destinations {

struct DiscRecorder;

// The handlers of the controls.
void chkUseCDRecorder_Click();
void LoadDriveCombo();
void cboDevices_Click();
void LoadWriteSpeedCombo();
void cboWriteSpeed_Click();

// The recorder rows of the media panel.
void SetStatusCDR();
// The free bytes of the disc in the chosen recorder (0 after an error).
double FreeCdSpace();
// The media panel's recorder branch: the disc's space and state. True when the disc is ready.
[[nodiscard]] bool updateCdRecorderMedia();
// The address of the recorder chosen in cboDevices ("" when none is).
std::string selectedRecorderAddress();

// The handlers of the recorder control's events.
extern std::int64_t g_CDCacheSize;
extern std::int64_t g_CDTrackSize;
void CDWriterXP1_CachingTrackSize(std::int64_t ignored, std::int64_t amountToCache);
void CDWriterXP1_CachingTrackStatus(std::int64_t amountCached);
void CDWriterXP1_PreparingToWrite();
void CDWriterXP1_PreparingToWriteTrack(int track, std::int64_t trackSize);
void CDWriterXP1_WritingTrack(int track, std::int64_t amountWritten, std::int64_t ignored);
void CDWriterXP1_ReadingFile(std::int64_t number);
void CDWriterXP1_CreatingDirectories();
void CDWriterXP1_ClosingTrack(int ignored);
void CDWriterXP1_ClosingSession();
void CDWriterXP1_ClosingDisc();
void CDWriterXP1_FileError(int kind, const std::string& file);
void CDWriterXP1_WriteError(int kind, int code);
void CDWriterXP1_WritingComplete();

// Connects the control's events to the handlers above (done for every control created).
void connectCdRecorderEvents(platform::CdRecordingControl& control);

// Wires the controls' handlers.
void connectCdRecorder(forms::MainForm& form);

// Plugs the recorder's operations of the media panel, delivery and the file copy into `recorder`.
void plugDiscRecorder(DiscRecorder& recorder);

}  // namespace strovia::destinations
