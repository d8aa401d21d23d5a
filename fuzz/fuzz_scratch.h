#pragma once
// The scratch folder of a fuzz target. A fuzz target, like a test, writes nothing outside it: its
// own input and output files lie in it, and before the first input (LLVMFuzzerInitialize, in the
// libFuzzer program) HOME, the XDG folders and STROVIA_HOME are pointed into it, so that what the
// program's code writes of its own (the error log beside the program folder, settings) lands there
// too instead of in the user's real files. In a test program, which compiles the targets without
// their libFuzzer entry, the test sandbox has already done the same.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <utility>

namespace strovia::fuzz {

// A private folder below the temporary folder, made at first use and removed when the process
// ends.
inline const std::filesystem::path& scratchFolder() {
  class Folder {
   public:
    Folder() {
      std::string pattern = (std::filesystem::temp_directory_path() / "strovia-fuzz-XXXXXX").string();
      if (!mkdtemp(pattern.data())) {
        std::fprintf(stderr, "fuzz target: cannot create a scratch folder\n");
        std::abort();
      }
      path_ = pattern;
    }
    ~Folder() {
      std::error_code ignored;
      std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

   private:
    std::filesystem::path path_;
  };
  static const Folder folder;
  return folder.path();
}

// Points HOME, the XDG folders and STROVIA_HOME (the program folder, with Common/ and temp/ beside
// it) to fresh folders inside the scratch folder.
inline void keepProgramFilesInScratch() {
  const std::filesystem::path home = scratchFolder() / "home";
  const std::filesystem::path program = scratchFolder() / "app/Strovia";
  const std::pair<const char*, std::filesystem::path> variables[] = {
      {"HOME", home},
      {"XDG_CONFIG_HOME", home / ".config"},
      {"XDG_DATA_HOME", home / ".local/share"},
      {"XDG_CACHE_HOME", home / ".cache"},
      {"XDG_STATE_HOME", home / ".local/state"},
      {"STROVIA_HOME", program},
  };
  for (const auto& [name, folder] : variables) {
    std::filesystem::create_directories(folder);
    setenv(name, folder.c_str(), 1);
  }
}

}  // namespace strovia::fuzz

#ifdef STROVIA_FUZZER_MAIN
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  strovia::fuzz::keepProgramFilesInScratch();
  return 0;
}
#endif
