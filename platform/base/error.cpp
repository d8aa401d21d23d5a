/*
 * Rethrows the handled exception and maps it to a number and text by type. The most specific types
 * are caught first, because each of them derives from std::exception.
 */
#include "platform/base/error.h"

#include <exception>
#include <system_error>

namespace strovia {

ErrorDescription describeCurrentException() {
  try {
    throw;
  } catch (const Error& e) {
    return {e.number(), e.what()};
  } catch (const std::system_error& e) {
    return {e.code().value(), e.what()};
  } catch (const std::bad_alloc&) {
    return {7, "Out of memory"};
  } catch (const std::exception& e) {
    return {5, e.what()};
  } catch (...) {
    return {5, "Unknown error"};
  }
}

}  // namespace strovia
