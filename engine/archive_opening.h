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
// With FTP ticked the server's parts are listed too, through the FTP module, which plugs its
// operations into the run's destination calls (engine/destination_calls.h); while they are empty
// the listing fails. A new part's number lies
// beyond the highest part of the period at every ticked destination. When the listing fails with
// FTP as the only destination, the run tells the user and opens no archive; with the drive (or
// disc) ticked too, the run numbers from the drive and goes on (runState().serverNotListed), and
// its uploads then never replace a file of their name on the server.
//
// Whether the server holds a name is asked for that name itself (FTPask_file), never read from the
// folder's listing alone, so a listing line the program cannot read never counts as "no such file":
// a new part skips every number whose name the server holds. Appending with FTP alone asks for the
// latest part before fetching it, and keeps the server's answer (size and time) in
// runState().continuedServerCopy: the upload replaces only that copy.
//
// Appending with the drive and the server ticked continues the drive's latest part only when no
// part on the server lies beyond it and the server's copy of it is absent or has the same size
// (as the server gives it, asked for by name; a size it does not give counts as a different size);
// otherwise the run starts the next number beyond all. A part in the destination folder is continued only under an
// exclusive lock (platform/instance_lock.h), held in runState().partLock until its delivery: a part
// that another run holds, or whose file system offers no lock, is left alone, and the next number
// follows.

#include <cstdint>
#include <string>

namespace strovia::engine {

// Opens the archive part to write into. NewPart false: the run's first part (the latest part of
// the period continued when "append" is ticked, else the next number). NewPart true: the current
// part is full; it is delivered (fMainForm.Zip_Copy with True, False) and the next number opened.
// True when a part is open for writing (runState().Zip, ZipSize, the run log); false after a
// failure, which has been reported (FTP listing, part numbers used up, an error in the log), and,
// unreported, with NewPart true once the Stop button has been pressed: no part follows a Stop.
[[nodiscard]] bool Open_Zip(bool NewPart);

// Gives the run's current part the number `number` (a name at the destination was taken since the
// part was opened): its number, its path at the destination and its file name there and on the
// server (with ".cry" where they had it), and with them its run log's names. The files in the
// temporary folder keep their names. The next part of the run follows this number.
void renumberPart(int number);

// The prompt for a new medium (OK / Cancel). OK re-reads the destination (A_Strovia_Disk::
// Update_Media) and, when it is usable and `StartNewPart` is true, opens the next part. Cancel
// stops the run as the Stop button does and ends the program once the run has cleaned up; an
// unattended run ("/run") answers Cancel without a box and logs why. False when cancelled.
[[nodiscard]] bool Insert_new_media(bool StartNewPart);

// The Progress event of the archive cipher: ProgressBar3 shows the percentage, at most 100.
void cypher_Progress(std::int32_t Percent);

// The comment of a new part: "Archiv created with qvz Strovia XP " and the major.minor version.
std::string archiveComment();

}  // namespace strovia::engine
