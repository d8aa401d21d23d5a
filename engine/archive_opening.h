#pragma once
// Archive naming and opening: the main window's Open_Zip, which names the archive part of the
// period (engine/archive_names.h), continues the latest part when the profile appends or starts
// the next numbered one, and opens it in the temporary folder with its run log; the prompt for a
// new medium; and the progress display of the archive cipher.
//
// Appending continues the highest-numbered part of the period at the destination (or the
// unnumbered one): it is copied into the temporary folder and decrypted there when the profile
// encrypts. A part that cannot be brought over, decrypted (a wrong password included: the
// container's length test fails) or opened is left as it is at the destination, and the run goes
// on in the next numbered part after saying so; it is never replaced by an empty part of its name.
//
// With FTP as the only destination the parts are listed and fetched from the server through the
// FTP module, which plugs its two operations into the slots below; while they are empty the listing
// fails (the run tells the user and opens no archive).

#include "common/seam.h"

#include <cstdint>
#include <string>

namespace strovia::engine {

// A_Strovia_InetFTP.FTPListDirectory: lists the remote folder (empty: the profile's FTP folder)
// into the main window's lstServerFiles, one file name per entry. True on success.
inline ui::Seam<bool(const std::string& remoteFolder, bool flag)> FTPListDirectory;
// A_Strovia_InetFTP.FTPretrieve_files: fetches `remoteName` from the remote folder into the local
// folder under `localName`. True when the connection and the listing worked.
inline ui::Seam<bool(const std::string& remoteFolder, const std::string& remoteName, const std::string& localFolder,
                     const std::string& localName)>
    FTPretrieve_files;

// Opens the archive part to write into. NewPart false: the run's first part (the latest part of
// the period continued when "append" is ticked, else the next number). NewPart true: the current
// part is full; it is delivered (fMainForm.Zip_Copy with True, False) and the next number opened.
// True when a part is open for writing (runState().Zip, ZipSize, the run log); false after a
// failure, which has been reported (FTP listing, part numbers used up, an error in the log).
bool Open_Zip(bool NewPart);

// The prompt for a new medium (OK / Cancel). OK re-reads the destination (A_Strovia_Disk::
// Update_Media) and, when it is usable and `StartNewPart` is true, opens the next part. Cancel
// stops the run as the Stop button does and ends the program once the run has cleaned up; an
// unattended run ("/run") answers Cancel without a box and logs why. False when cancelled.
bool Insert_new_media(bool StartNewPart);

// The Progress event of the archive cipher: ProgressBar3 shows the percentage, at most 100.
void cypher_Progress(std::int32_t Percent);

// The comment of a new part: "Archiv created with qvz Strovia XP " and the major.minor version.
std::string archiveComment();

}  // namespace strovia::engine
