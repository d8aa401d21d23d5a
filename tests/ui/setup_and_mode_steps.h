#pragma once
// What a user does with the backup mode and the two set-up buttons of the "Backup Media" frame, as
// steps, and every sequence of them up to a length: the tests go through all their orders.

#include <string>
#include <vector>

namespace strovia::test {

enum class SetupOrModeStep { FtpSetup, MediaSetup, Zip, FileCopy, FileSync };

inline constexpr SetupOrModeStep kSetupAndModeSteps[] = {SetupOrModeStep::FtpSetup, SetupOrModeStep::MediaSetup,
                                                         SetupOrModeStep::Zip, SetupOrModeStep::FileCopy,
                                                         SetupOrModeStep::FileSync};

// The backup mode that a mode step chooses (optBuMode's index); -1 for a set-up button.
inline int modeOf(SetupOrModeStep step) {
  switch (step) {
    case SetupOrModeStep::Zip: return 0;
    case SetupOrModeStep::FileCopy: return 1;
    case SetupOrModeStep::FileSync: return 2;
    default: return -1;
  }
}

inline std::string describe(const std::vector<SetupOrModeStep>& steps, std::size_t count) {
  static const char* const kNames[] = {"FTP Setup", "destination Setup", "ZIP archive", "File copy", "File sync"};
  std::string text;
  for (std::size_t i = 0; i < count && i < steps.size(); ++i)
    text += (i ? ", " : "") + std::string(kNames[static_cast<int>(steps[i])]);
  return text;
}

// Every sequence of exactly `length` steps. Each shorter sequence is how one of them begins, so a
// check after every step of every sequence covers all the sequences up to `length`.
inline std::vector<std::vector<SetupOrModeStep>> stepSequences(std::size_t length) {
  std::vector<std::vector<SetupOrModeStep>> sequences{{}};
  for (std::size_t i = 0; i < length; ++i) {
    std::vector<std::vector<SetupOrModeStep>> longer;
    for (const auto& sequence : sequences) {
      for (SetupOrModeStep step : kSetupAndModeSteps) {
        longer.push_back(sequence);
        longer.back().push_back(step);
      }
    }
    sequences = std::move(longer);
  }
  return sequences;
}

}  // namespace strovia::test
