#pragma once
// Plugs the destinations' functions into the backup run's calls (engine/destination_calls.h).

namespace strovia::destinations {

void connectRunCalls();

}  // namespace strovia::destinations
