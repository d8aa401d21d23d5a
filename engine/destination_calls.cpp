/*
 * One DestinationCalls for the program, built on the first call.
 */
#include "engine/destination_calls.h"

namespace strovia::engine {

DestinationCalls& destinationCalls() {
  static DestinationCalls calls;
  return calls;
}

}  // namespace strovia::engine
