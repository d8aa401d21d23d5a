// In "File copy" a copy counts in the run's totals as it is made, and stays there only once it has
// reached the disk (the sync of the destination's file system) or the disc (the burn): copies that
// never got there leave the totals, and copies settled before them stay. Real files, the real file
// copy and sync; the recorder's module faked.

#include "destinations/file_copy.h"

#include "destinations/delivery_fixture.h"
#include "destinations/disc_image.h"
#include "engine/run_totals.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace strovia::test {
namespace {

namespace fs = std::filesystem;
using destinations::Copy_Now;
using engine::runState;

struct LostCopiesCase {
  const char* name;
  bool recorder;
};

void PrintTo(const LostCopiesCase& c, std::ostream* os) { *os << c.name; }

class CopiesThatNeverGotThere : public FileCopyModeTest, public ::testing::WithParamInterface<LostCopiesCase> {
 protected:
  // Settles the copies made so far: the sync of the folder, or the burn of the disc.
  bool settle() { return GetParam().recorder ? destinations::burnDisc() : destinations::settleCopiedFiles(); }
};

TEST_P(CopiesThatNeverGotThere, LeaveTheTotalsWhileTheCopiesSettledBeforeStay) {
  FakeRecorder recorder;
  if (GetParam().recorder) form->chkUseCDRecorder.setValue(1);
  const std::string first = sourceFile("docs/first.txt", "Dear Anna");
  const std::string second = sourceFile("docs/second.txt", "Dear Ben, again");
  const std::string third = sourceFile("docs/third.txt", "Dear Carl, once more");

  ASSERT_TRUE(Copy_Now(first));
  ASSERT_TRUE(settle());
  ASSERT_TRUE(Copy_Now(second));
  ASSERT_TRUE(Copy_Now(third));
  EXPECT_EQ(form->txtTotalFiles.Text(), "3") << "the boxes follow the copies as they are made";

  // The copies after the first never reach the disk or a disc.
  if (GetParam().recorder) {
    destinations::discRecorder().BurnCD = [] { return false; };
  } else {
    fs::remove_all(dest);  // the medium that holds them is gone
  }
  EXPECT_FALSE(settle());

  EXPECT_EQ(runState().TotalFiles, 1);
  EXPECT_DOUBLE_EQ(runState().TotalUncompressed, 9.0);
  EXPECT_EQ(form->txtTotalFiles.Text(), "1");
  EXPECT_EQ(form->txtTotalSize.Text(), engine::totalSizeText());
  EXPECT_TRUE(runState().deliveryFailed);
}

INSTANTIATE_TEST_SUITE_P(Destinations, CopiesThatNeverGotThere,
                         ::testing::Values(LostCopiesCase{"IntoAFolder", false}, LostCopiesCase{"OntoADisc", true}),
                         [](const ::testing::TestParamInfo<LostCopiesCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace strovia::test
