// A request with an empty name is refused before anything is sent: nothing listens at the port the
// transfer is given, and the refusal still raises its states and says why.

#include "platform/internet_transfer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace strovia::platform {
namespace {

TEST(InternetTransferRefusal, AnEmptyNameIsRefusedWithoutTrafficAndRaisesItsStates) {
  struct Case {
    FtpOperation operation;
    const char* why;
  };
  for (const Case& c : {Case{FtpOperation::ChangeFolder, "The folder name is empty"},
                        Case{FtpOperation::MakeFolder, "The name is empty"},
                        Case{FtpOperation::Delete, "The name is empty"}}) {
    SCOPED_TRACE(c.why);
    InternetTransfer transfer;
    transfer.URL = "127.0.0.1";
    transfer.RemotePort = 9;  // discard: no FTP server answers there
    std::vector<int> states;
    transfer.StateChanged = [&](int state) { states.push_back(state); };
    transfer.Execute(FtpRequest(c.operation, ""));
    while (transfer.StillExecuting()) {
    }
    EXPECT_EQ(states, (std::vector<int>{icRequesting, icResponseReceived, icError}));
    EXPECT_TRUE(transfer.Failed());
    EXPECT_EQ(transfer.ResponseCode(), 0);
    EXPECT_EQ(transfer.ResponseInfo(), c.why);
  }
}

}  // namespace
}  // namespace strovia::platform
