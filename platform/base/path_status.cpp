/*
 * stat follows links; when the target is missing, lstat tells whether the entry itself exists,
 * keeping stat's errno.
 */
#include "platform/base/path_status.h"

#include <cerrno>

namespace strovia {

PathStatus readPathStatus(const std::string& path) {
  PathStatus read;
  if (::stat(path.c_str(), &read.status) == 0) return read;
  read.error = errno;
  if (read.error == ENOENT || read.error == ENOTDIR) read.linkOnly = ::lstat(path.c_str(), &read.status) == 0;
  return read;
}

}  // namespace strovia
