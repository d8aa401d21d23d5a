#pragma once
// A_Strovia_Disk: the destination's usable free space and the media panel ("Backup Destination
// Information") of the main window.
//
// On Linux a drive is the mounted file system that holds the destination folder
// (platform/drives.h): the panel shows its mount point (path and root folder), file-system type,
// label (volume name), UUID (serial number) and kind, and its sizes in MB. Free space means what
// this user can write (statvfs f_bavail); a destination that does not exist yet is measured on its
// nearest existing folder. A destination on a network file system (nfs, cifs, sshfs ...) shows the
// share rows; with only the FTP destination ticked the space counts as unlimited (1e12 bytes).
//
// A destination that is not ready (its medium is not mounted) asks Retry/Cancel once a run has been
// started in this program (g_BackupStarted); an unattended run ("/run") never waits on the
// question: it answers Cancel and the reason goes to the error log.
//
// The CD recorder's rows and the free space of its disc come with the recorder's module, which
// plugs them into destinations::discRecorder() (destinations/disc_image.h); while they are empty a
// ticked recorder counts as not usable and its disc as full.

#include <cstdint>
#include <string>

namespace A_Strovia_Disk {

// The usable free bytes for writing to `Path`: the disc's free bytes when the CD recorder is ticked
// and `Path` is not the temporary folder; otherwise the bytes this user can write on the volume
// that holds `Path`, less the spare space (txtSpareSpace kilobytes x 1024). May be negative.
double Get_DiskFree(const std::string& Path);

// The unsigned 64-bit number whose lower and upper 32 bits are `Low` and `High`.
double LargeIntegerToDouble(std::int32_t Low, std::int32_t High);

// Refreshes the media panel, g_MediaFreeSpace and txtRemainSpace for the chosen destination. True
// when the destination can be used: FTP only, a ready drive or a network share; False for a
// destination path that is not absolute, a drive that is not ready, or after an error.
[[nodiscard]] bool Update_Media();

// Sets every value of the panel but the ready line (element 4) to the empty value (text 13).
void ClearValues();

}  // namespace A_Strovia_Disk
