#pragma once
// The entry of the ZIP reader's fuzz harness (fuzz/platform/zip_reader_fuzzer.cpp).

#include <cstddef>
#include <cstdint>

namespace strovia::fuzz {

int zipReaderOneInput(const std::uint8_t* data, std::size_t size);

}  // namespace strovia::fuzz
