#pragma once
// The program's registry on Linux: a typed store of text and 32-bit number values addressed by
// full key paths ("HKEY_LOCAL_MACHINE\Software\QVZ\Strovia\BOB\Settings\UseCounter"), kept per user
// in $XDG_CONFIG_HOME/strovia/registry.ini. Every root key, HKEY_LOCAL_MACHINE included, lives in
// that one per-user file, so no write ever needs root.
//
// The three operations behave like the script shell's RegWrite, RegRead and RegDelete: a path that
// ends in "\" names a key (its default value), any other path a value; key and value names ignore
// case and keep the case first written; a failure throws strovia::Error.
//
// File format (one section per key, values as in a registry export; strings escape \ " and control
// characters, so no value can add a line or a section):
//   [HKEY_LOCAL_MACHINE\Software\QVZ\Strovia\BOB\Settings]
//   "UseCounter"=dword:00000005
//   "txtSMTPport"="25"
//   @="the key's default value"
// Lines, section headers and quoting follow platform/base/ini_text.h, which the INI files share, in
// the registry's form: exact headers, and escapes that keep every line printable.

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace strovia {

// A value as the registry hands it over: nothing, a text or a number. A flag is the number -1 (true)
// or 0 (false), as stored settings hold flags.
class RegValue {
 public:
  enum class Kind { Empty, Text, Number };

  RegValue() = default;
  RegValue(std::string text) : kind_(Kind::Text), text_(std::move(text)) {}
  RegValue(const char* text) : kind_(Kind::Text), text_(text) {}
  RegValue(int number) : kind_(Kind::Number), number_(number) {}
  RegValue(long number) : kind_(Kind::Number), number_(number) {}
  RegValue(long long number) : kind_(Kind::Number), number_(number) {}
  RegValue(bool flag) : kind_(Kind::Number), number_(flag ? -1 : 0) {}

  Kind kind() const { return kind_; }
  bool isEmpty() const { return kind_ == Kind::Empty; }
  bool isText() const { return kind_ == Kind::Text; }
  bool isNumber() const { return kind_ == Kind::Number; }
  const std::string& text() const { return text_; }
  long long number() const { return number_; }
  // The value as text: a number in decimal, nothing as the empty text.
  std::string toText() const;

  friend bool operator==(const RegValue& a, const RegValue& b) {
    return a.kind_ == b.kind_ && a.text_ == b.text_ && a.number_ == b.number_;
  }

 private:
  Kind kind_ = Kind::Empty;
  std::string text_;
  long long number_ = 0;
};

namespace platform {

// One key of the store with its values in the order they were first written ("" names the key's
// default value).
struct RegKeyValues {
  std::string path;  // the full key path, as first written
  std::vector<std::pair<std::string, RegValue>> values;
};

// The store file of the current user.
std::filesystem::path registryFile();

class Registry {
 public:
  // The store in `file`; the default is registryFile() of the moment of each call.
  explicit Registry(std::filesystem::path file = {});

  // Writes a value (creating every missing key on the path). `type` is "REG_SZ" or "REG_DWORD";
  // without a type a text is written as REG_SZ and a number as REG_DWORD. A DWORD takes the values
  // -2147483648 to 4294967295 (stored as 32 bits); a text for a DWORD must be a whole number.
  void RegWrite(const std::string& path, const RegValue& value, const std::string& type = "");
  // Reads a value: text for REG_SZ, a signed 32-bit number for REG_DWORD (all bits set read -1).
  // A key path reads the key's default value (empty text when it has none). Throws when the value
  // or key does not exist.
  RegValue RegRead(const std::string& path) const;
  // Deletes a value, or a key with its values (a key that has sub-keys is refused).
  void RegDelete(const std::string& path);

  // Enumeration (a key path may end in "\"; throws when the key does not exist):
  // the names of the key's direct sub-keys, in the store's order (by name, ignoring case);
  std::vector<std::string> SubKeys(const std::string& keyPath) const;
  // the key's values, in the order they were first written.
  std::vector<std::pair<std::string, RegValue>> Values(const std::string& keyPath) const;
  // The key and every key below it, each after its parent key (keys that only hold sub-keys
  // included), in the store's order. Throws when the key does not exist.
  std::vector<RegKeyValues> Tree(const std::string& keyPath) const;

 private:
  std::filesystem::path file() const;
  std::filesystem::path file_;
};

}  // namespace platform
}  // namespace strovia
