/*
 * Tries the whole path first; only on ENAMETOOLONG does it descend one component at a time with
 * openat, from "/" or the working folder, skipping empty components.
 */
#include "platform/base/long_path.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace strovia {

int openFolderOfAnyLength(const std::string& folder) {
  constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  const int whole = ::open(folder.c_str(), kFlags);
  if (whole >= 0 || errno != ENAMETOOLONG) return whole;
  int at = ::open(folder.starts_with('/') ? "/" : ".", kFlags);
  for (std::size_t begin = 0; at >= 0 && begin < folder.size();) {
    std::size_t end = folder.find('/', begin);
    if (end == std::string::npos) end = folder.size();
    if (end > begin) {
      const int next = ::openat(at, folder.substr(begin, end - begin).c_str(), kFlags);
      // close may change errno, so the openat error is restored after it.
      const int error = errno;
      ::close(at);
      at = next;
      errno = error;
    }
    begin = end + 1;
  }
  return at;
}

}  // namespace strovia
