#pragma once
// Archive delivery: the main window's Zip_Copy, which hands one finished archive part
// (runState().g_ZipTempPath, built in the temporary folder) to the destinations the profile has
// ticked. The backup run calls it with True, True for its last part; archive opening calls it with
// True, False for a full part before it opens the next one. In this order:
//   1. nothing happens when there is no archive in the temporary folder;
//   2. the archive is closed and opened once more as a check;
//   3. with a drive destination (chkDrive): the medium must have room for the archive; a new medium
//      is asked for until it has (Cancel stops the run), and an archive larger than an empty medium
//      is refused at once;
//   4. with encryption (chkEncrypt): the archive is encrypted into "<archive>.cry", and from then
//      on the ".cry" file is the one delivered (the run log becomes "<archive>.cry.log");
//   5. to the drive: the archive is written beside the destination under a hidden temporary name,
//      compared byte for byte with the temporary archive as it is written (the part is read once,
//      each block read back from the copy), flushed to the disk and only then renamed to its name,
//      so the destination never holds a half-written or unverified archive under that name; then the run
//      log the same way (without the comparison), as "<archive>.log". A full medium (no space left)
//      asks for a new one and the delivery starts again there. With the CD recorder the archive
//      and its run log go into the disc image instead (destinations/disc_image.h);
//   6. the e-mail status line (no e-mail is sent in this version);
//   7. to the FTP server (chkFTP): archive and run log are uploaded (destinations/ftp_upload.h).
//      A part the run continued replaces the server's copy only while that copy is still the one
//      the run brought over (its size and time, asked just before the rename); any other part
//      never replaces a file of its name. With the server as the only destination, a name the
//      server holds moves the part to the next number the server does not hold (each asked for
//      by name), and the run says so in the error log and in its report;
//   8. the part's pending archive-bit clears and copies are committed in the archive-state store
//      under the name the part was delivered under, only once every ticked destination holds it
//      (with the CD recorder: once its disc has been burnt and, with the FTP server ticked too,
//      the upload has succeeded), and the part's own files are removed from the temporary folder when `CleanTemp`
//      allows it (never with the CD recorder, whose image refers to them, and only inside a
//      temporary folder that passes the guard of common/temp_folder_guard.h).
// The age clean-up is no step of a part's delivery: the run starts it once, after its last part
// (engine/age_cleanup_plan.h).
//
// A failure (the archive check, the room on the medium, the encryption, the copy, the comparison,
// the CD image or burn, the upload, or an unexpected error) shows its message, is written to the
// error log and ends the delivery as failed: the part's pending clears are discarded (its files
// are taken again by the next incremental run), its files stay in the temporary folder, and
// runState().deliveryFailed is set for the run to report (a run with a failed delivery starts no
// age clean-up). The part's files stay in the run's totals once it has reached one destination
// (the folder: the archive and its run log copied and the folder flushed; the FTP server: the
// archive uploaded; the disc: burnt) and leave them when it reached none (engine/run_totals.h).
//
// Once the Stop button is pressed, no step of 4 to 7 begins and an encryption under way ends: the
// part is not delivered but not failed either (its clears are discarded, and the run's clean-up
// deletes it); a copy to the drive that has begun is finished, whole. A part delivered to every
// destination is recorded as the run's last delivered part (runState().lastDeliveredPart), with
// its size and members.

namespace strovia::destinations {

// Delivers the part. True when it reached every ticked destination, or when there was nothing to
// deliver (no archive, no files added to it); false when the delivery failed or was stopped
// (see above).
[[nodiscard]] bool Zip_Copy(bool CleanTemp, bool BurnNow);

}  // namespace strovia::destinations
