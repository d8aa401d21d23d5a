#pragma once
// The entry of the ".cry" reader's fuzz harness (fuzz/crypto/cry_reader_fuzzer.cpp).

#include <cstddef>
#include <cstdint>

namespace strovia::fuzz {

int cryReaderOneInput(const std::uint8_t* data, std::size_t size);

}  // namespace strovia::fuzz
