/*
 * Checks where programFolder points: to STROVIA_HOME with its trailing slash removed when the
 * variable has text, otherwise to the absolute folder of the running executable.
 */
#include "common/program_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Restores STROVIA_HOME after a test changed it.
class ProgramFolder : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = std::getenv("STROVIA_HOME"); }
  // Writes back the text saved in SetUp, so a test that changes STROVIA_HOME does not affect the
  // next one.
  void TearDown() override { setenv("STROVIA_HOME", saved_.c_str(), 1); }
  std::string saved_;
};

TEST_F(ProgramFolder, StroviaHomeWinsWithoutTrailingSlash) {
  setenv("STROVIA_HOME", "/opt/strovia/Strovia/", 1);
  EXPECT_EQ(strovia::programFolder(), "/opt/strovia/Strovia");
}

TEST_F(ProgramFolder, EmptyStroviaHomeMeansTheExecutablesFolder) {
  setenv("STROVIA_HOME", "", 1);
  const std::string folder = strovia::programFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.front(), '/');
  // The running test binary is "tests_common", so this shows programFileName reads the
  // executable's own name.
  EXPECT_EQ(strovia::programFileName(), "tests_common");
}

}  // namespace
