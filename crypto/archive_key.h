#pragma once
// The archive key: the text that encrypts and decrypts ".cry" archives, formed from the profile's
// archive password at the moment of the call as prefix + password (exactly as typed) + suffix.
//
// The prefix and suffix are settings whose defaults are the built-in values "K7;w=" and "Dm/3#";
// archives written with other values can only be read with the same values. Until the
// program-settings store feeds them (setArchiveKeyAffixes at start-up, from the settings named
// below), the defaults are in force.

#include <string>

namespace strovia::crypto {

struct ArchiveKeyAffixes {
  std::string prefix = "K7;w=";
  std::string suffix = "Dm/3#";
};

// Names under which the program settings keep the two values.
inline constexpr const char* kArchiveKeyPrefixSetting = "ArchiveKeyPrefix";
inline constexpr const char* kArchiveKeySuffixSetting = "ArchiveKeySuffix";

// The values in force.
const ArchiveKeyAffixes& archiveKeyAffixes();
void setArchiveKeyAffixes(ArchiveKeyAffixes affixes);

// The key text for `password`: the prefix, the password, the suffix, nothing between them.
// An empty password still gives prefix and suffix.
std::string archiveKey(const std::string& password);

// Whether every character of the password has a byte in the Windows-1252 code page, which the
// key's bytes are taken from. clsBlowfish refuses a key that fails this; a password box can use it
// to tell the user at once.
bool archivePasswordIsUsable(const std::string& password);

// The message shown when a key fails that test. It never quotes the password.
inline constexpr const char* kUnusableKeyMessage =
    "The password holds a character that an archive password cannot hold. Only the characters of "
    "the Western European character set (Windows-1252) can be used.";

}  // namespace strovia::crypto
