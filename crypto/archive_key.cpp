/*
 * Keeps the key affixes in one function-local static that every read and set share, and joins them
 * around the password on each call.
 */
#include "crypto/archive_key.h"

#include "crypto/windows_1252.h"

#include <utility>

namespace strovia::crypto {
namespace {

ArchiveKeyAffixes& affixesInForce() {
  // Built on first use with the struct's defaults, so archiveKey called before any
  // setArchiveKeyAffixes uses those defaults.
  static ArchiveKeyAffixes affixes;
  return affixes;
}

}  // namespace

const ArchiveKeyAffixes& archiveKeyAffixes() { return affixesInForce(); }

void setArchiveKeyAffixes(ArchiveKeyAffixes affixes) { affixesInForce() = std::move(affixes); }

std::string archiveKey(const std::string& password) {
  const ArchiveKeyAffixes& affixes = archiveKeyAffixes();
  return affixes.prefix + password + affixes.suffix;
}

bool archivePasswordIsUsable(const std::string& password) { return utf8ToWindows1252(password).has_value(); }

}  // namespace strovia::crypto
