#include "platform/base/error.h"
#include "platform/process_runner.h"

namespace strovia::platform {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Inside double quotes a backslash escapes only these; before any other character it stays.
bool escapableInDoubleQuotes(char c) { return c == '"' || c == '\\' || c == '$' || c == '`' || c == '\n'; }

}  // namespace

std::vector<std::string> splitArguments(const std::string& parameters) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;  // a word has begun, even if it is still empty ("")
  const std::size_t n = parameters.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char c = parameters[i];
    if (isBlank(c)) {
      if (inWord) words.push_back(std::move(word));
      word.clear();
      inWord = false;
      continue;
    }
    inWord = true;
    if (c == '\\') {
      if (i + 1 == n) {
        word += c;  // a backslash at the very end stands for itself
      } else if (parameters[++i] != '\n') {
        word += parameters[i];  // backslash-newline joins lines and adds nothing
      } else if (word.empty()) {
        inWord = false;
      }
    } else if (c == '\'') {
      const std::size_t close = parameters.find('\'', i + 1);
      if (close == std::string::npos) throw Error(5, "Unterminated single quote in the parameters: " + parameters);
      word.append(parameters, i + 1, close - i - 1);
      i = close;
    } else if (c == '"') {
      for (++i;; ++i) {
        if (i >= n) throw Error(5, "Unterminated double quote in the parameters: " + parameters);
        const char q = parameters[i];
        if (q == '"') break;
        if (q == '\\' && i + 1 < n && escapableInDoubleQuotes(parameters[i + 1])) {
          ++i;
          if (parameters[i] != '\n') word += parameters[i];
        } else {
          word += q;
        }
      }
    } else {
      word += c;
    }
  }
  if (inWord) words.push_back(std::move(word));
  return words;
}

}  // namespace strovia::platform
