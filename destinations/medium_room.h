#pragma once
// Room on the destination medium, as archive delivery and the file copy measure it before they
// write: the usable free bytes (A_Strovia_Disk::Get_DiskFree) and the size of an empty medium, so
// that something that could never fit is refused at once instead of asking for one new medium
// after another.

#include <optional>
#include <string>

namespace strovia::destinations {

// g_MediaFreeSpace = the usable free bytes of the destination folder (txtPathBackUp), shown in
// txtRemainSpace as megabytes with one decimal; returns it.
double refreshFreeSpace();

// The bytes an empty medium at `destination` could take: the size of the volume that holds it less
// the spare space (txtSpareSpace kilobytes). Nothing when it cannot be told: the CD recorder is
// used (its discs are the recorder module's business) or the volume cannot be measured.
std::optional<double> emptyMediumBytes(const std::string& destination);

// Whether `bytes` exceed what even an empty medium at `destination` could take.
bool largerThanEmptyMedium(double bytes, const std::string& destination);

}  // namespace strovia::destinations
