#include "destinations/run_calls.h"

#include "destinations/disc_image.h"
#include "destinations/disk.h"
#include "engine/destination_calls.h"

namespace strovia::destinations {

void connectRunCalls() {
  namespace calls = engine::destination_calls;
  calls::Update_Media = [] { return A_Strovia_Disk::Update_Media(); };
  calls::Get_DiskFree = [](const std::string& path) { return A_Strovia_Disk::Get_DiskFree(path); };
  calls::OpenCopy2CD = [] { return A_Strovia_CDWriterXP::OpenCopy2CD() || askForNextDisc(); };
  calls::recorderAddress = [] { return A_Strovia_CDWriterXP::recorderAddress(); };
  calls::listDiscFiles = [] { return A_Strovia_CDWriterXP::listDiscFiles(); };
  calls::burnDisc = [] { return burnDisc(); };
}

}  // namespace strovia::destinations
