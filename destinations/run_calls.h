#pragma once
// Plugs the destinations' functions into the backup run's calls into the destinations
// (engine/destination_calls.h): the medium, free space, the recorder's disc and the age clean-up.
// The FTP server's listing and retrieval come with the FTP module (destinations/ftp_setup.h).

namespace strovia::engine {
struct DestinationCalls;
}

namespace strovia::destinations {

void plugRunCalls(engine::DestinationCalls& calls);

}  // namespace strovia::destinations
