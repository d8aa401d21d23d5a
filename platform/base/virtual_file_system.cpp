#include "platform/base/virtual_file_system.h"

#include <sys/vfs.h>

#include <array>
#include <string_view>

namespace strovia {
namespace {

bool isBelow(std::string_view path, std::string_view folder) {
  return path == folder || (path.size() > folder.size() && path.substr(0, folder.size()) == folder &&
                            path[folder.size()] == '/');
}

// The magic numbers (statfs f_type) of the file systems that hold no user data.
constexpr std::array<unsigned long, 19> kVirtualMagic = {
    0x9fa0UL,      // proc
    0x62656572UL,  // sysfs
    0x1cd1UL,      // devpts
    0x27e0ebUL,    // cgroup
    0x63677270UL,  // cgroup2
    0x64626720UL,  // debugfs
    0x74726163UL,  // tracefs
    0x73636673UL,  // securityfs
    0x6165676cUL,  // pstore
    0xcafe4a11UL,  // bpf
    0x62656570UL,  // configfs
    0x65735543UL,  // fusectl
    0x42494e4dUL,  // binfmt_misc
    0x19800202UL,  // mqueue
    0x958458f6UL,  // hugetlbfs
    0xde5e81e4UL,  // efivarfs
    0xf97cff8cUL,  // selinuxfs
    0x6e736673UL,  // nsfs
    0x50495045UL,  // pipefs
};

bool onVirtualFileSystem(const std::string& folder) {
  struct statfs info {};
  if (statfs(folder.c_str(), &info) != 0) return false;
  const auto magic = static_cast<unsigned long>(info.f_type);
  for (unsigned long known : kVirtualMagic)
    if (magic == known) return true;
  return false;
}

}  // namespace

bool isVirtualFileSystem(const std::string& folder) {
  for (std::string_view root : {"/proc", "/sys", "/dev"})
    if (isBelow(folder, root)) return true;
  return onVirtualFileSystem(folder);
}

bool isVirtualFileSystem(const std::string& folder, dev_t device, dev_t parentDevice) {
  for (std::string_view root : {"/proc", "/sys", "/dev"})
    if (isBelow(folder, root)) return true;
  return device != parentDevice && onVirtualFileSystem(folder);
}

}  // namespace strovia
