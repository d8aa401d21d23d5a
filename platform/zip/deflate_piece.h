#pragma once
// One piece of a member's deflate stream, compressed on a worker thread. A large member is cut
// into pieces; each piece is primed with the 32 KiB of data before it (so matches reach back as far
// as in one stream) and ends on a byte boundary with an empty stored block, the last one with the
// final block instead. Written one after another, the pieces are one valid deflate stream, and the
// member's CRC-32 is joined from the pieces' own.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace strovia::platform::zip {

struct DeflatePiece {
  std::vector<unsigned char> input;
  std::size_t inputSize = 0;           // bytes of `input` in use
  std::vector<unsigned char> dictionary;  // up to 32 KiB of the data before the piece
  int level = 6;
  bool last = false;
  // Filled in by deflatePiece.
  std::vector<unsigned char> output;
  std::size_t outputSize = 0;
  std::uint32_t crc = 0;
  bool failed = false;  // the compressor could not be started or failed (out of memory)
  bool done = false;    // set by the writer's job, under its lock, once the fields above are filled
};

// Compresses the piece with a compressor of the calling thread. A piece whose start does not
// shrink at level 1 is written in stored blocks: compressing it would only cost time.
void deflatePiece(DeflatePiece& piece);

// Deflates `length` bytes as one whole raw deflate stream at `level` into `output` (resized to
// fit) with a compressor of the calling thread. False when the compressor failed.
[[nodiscard]] bool deflateWhole(const unsigned char* data, std::size_t length, int level, std::vector<unsigned char>& output);

// Whether the start of `data` shrinks noticeably at level 1 (below `ratio` of its size).
bool shrinksAtLevelOne(const unsigned char* data, std::size_t length, std::size_t sample, double ratio);

}  // namespace strovia::platform::zip
