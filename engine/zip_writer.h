#pragma once
// The ZIP writer and its run log: WriteToZip, which Zip_Now calls for each file the backup type
// takes, stores one file as a member of the archive part being built (runState().Zip) and writes
// its line on top of the news box and into the run log (engine/run_log.h).
//
// A part keeps within the profile's limits: at most txtMaxFiles members (members of a continued
// part included) and at most MaxZipSize bytes on disk, central directory and comment included.
// Before a file goes in, the most it can add to the part (its size grown by the compressor's worst
// case, and its two headers) is measured against what the part already takes; when it would reach
// the maximum, the next part is opened (Open_Zip with True). A file that could not fit even an
// empty part is too large: it is skipped ("to large - file was skipped") and counted as not backed
// up, or, when "Split" is ticked, cut by QVZ_FileSplit into pieces that fit a part. The pieces and
// their joining script are stored in a member folder of their own beside the file,
// "<path>.split/<name>.1", ..., "<path>.split/<name>.sh" (a number follows ".split" while the
// file's folder has an entry of that name), so they never share a name with a real file there.
// A piece that could not be stored fails the file and the script is left out; the file's archive
// bit is cleared with the part that holds the script, once every part with its pieces has been
// delivered. The split is written to the run log.
//
// A file that could not be added is skipped with "File locked - skipped backup" and an error-log
// line with its path and the reason. A source that cannot be read or that changed while it was
// read (a whole file: each of the two times the archive read it; platform/zip_archive.h), a
// failure of the archive itself (a full temporary disk), a part that could not be opened,
// and a file too large for a part while splitting is off count as not backed up and fail the run
// (engine/files_not_backed_up.h); a file that vanished or stopped being a regular file does not.
// When "Reset archive bit" is 1 and the file's archive bit was set, a stored file's clear is
// recorded as pending for the part that holds it (engine/archive_state_store.h): it takes effect
// once that part has been delivered.

#include <cstdint>
#include <string>

namespace strovia::engine {

// Stores `file`; `NewPart` starts the next part first. True only when the file itself was stored
// (a split file gives false: its pieces were stored in its place).
[[nodiscard]] bool WriteToZip(const std::string& file, bool NewPart);

// The most bytes a file of `fileSize` bytes can add to a part under a stored name of
// `nameLength` bytes: its data after the compressor's worst case and its local and central headers.
std::uint64_t memberSizeBound(std::uint64_t fileSize, std::size_t nameLength);
// What a new, empty part takes: its end record and comment.
std::uint64_t emptyPartSize();
// Whether such a file fits no part of `maxZipSize` bytes, even an empty one.
bool fitsNoPart(std::uint64_t fileSize, std::size_t nameLength, double maxZipSize);
// The size of the pieces of a split file: `maxZipSize` - 10000 bytes, or less where a piece with
// its headers would not fit an empty part; 0 when no piece fits.
std::int32_t splitPieceSize(double maxZipSize, std::size_t nameLength);

}  // namespace strovia::engine
