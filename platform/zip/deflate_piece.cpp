#include "platform/zip/deflate_piece.h"

#include <algorithm>
#include <zlib.h>

namespace strovia::platform::zip {
namespace {

// A piece whose first 16 KiB compress at level 1 to this share or more is stored.
constexpr double kIncompressiblePiece = 0.97;
constexpr std::size_t kPieceSample = 16 * 1024;

// A raw deflate stream kept by each thread for as long as the thread lives, so a piece allocates
// no compressor.
class ThreadCompressor {
 public:
  ~ThreadCompressor() {
    if (ready_) deflateEnd(&stream_);
  }
  // The stream reset for a new piece at `level`, or nullptr when it cannot be started.
  z_stream* fresh(int level) {
    if (!ready_) {
      if (deflateInit2(&stream_, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return nullptr;
      ready_ = true;
      level_ = level;
      return &stream_;
    }
    deflateReset(&stream_);
    if (level != level_) {
      // Right after a reset nothing is pending, so the new level applies from the first byte.
      if (deflateParams(&stream_, level, Z_DEFAULT_STRATEGY) != Z_OK) return nullptr;
      level_ = level;
    }
    return &stream_;
  }

 private:
  z_stream stream_{};
  bool ready_ = false;
  int level_ = -1;
};

thread_local ThreadCompressor pieceCompressor;
thread_local ThreadCompressor sampleCompressor;
thread_local std::vector<unsigned char> sampleOutput;

// Runs `flush` over all input of `stream` into `output` from `used` on, growing it when full.
bool deflateInto(z_stream* stream, int flush, std::vector<unsigned char>& output, std::size_t& used) {
  for (;;) {
    if (output.size() - used < 64) output.resize(output.size() + output.size() / 2 + 1024);
    stream->next_out = output.data() + used;
    stream->avail_out = static_cast<uInt>(output.size() - used);
    const int result = deflate(stream, flush);
    used = output.size() - stream->avail_out;
    if (result == Z_STREAM_ERROR) return false;
    if (flush == Z_FINISH ? result == Z_STREAM_END : (stream->avail_in == 0 && stream->avail_out > 0)) return true;
    if (result == Z_BUF_ERROR && stream->avail_out > 0) return false;
  }
}

}  // namespace

bool shrinksAtLevelOne(const unsigned char* data, std::size_t length, std::size_t sample, double ratio) {
  z_stream* stream = sampleCompressor.fresh(1);
  if (stream == nullptr) return true;
  const std::size_t size = std::min(length, sample);
  sampleOutput.resize(deflateBound(stream, size));
  stream->next_in = const_cast<unsigned char*>(data);
  stream->avail_in = static_cast<uInt>(size);
  stream->next_out = sampleOutput.data();
  stream->avail_out = static_cast<uInt>(sampleOutput.size());
  if (deflate(stream, Z_FINISH) != Z_STREAM_END) return true;
  return static_cast<double>(stream->total_out) < ratio * static_cast<double>(size);
}

void deflatePiece(DeflatePiece& piece) {
  piece.crc = static_cast<std::uint32_t>(crc32_z(crc32_z(0, nullptr, 0), piece.input.data(), piece.inputSize));
  const bool store = !shrinksAtLevelOne(piece.input.data(), piece.inputSize, kPieceSample, kIncompressiblePiece);
  z_stream* stream = pieceCompressor.fresh(store ? 0 : piece.level);
  if (stream == nullptr) {
    piece.failed = true;
    return;
  }
  if (!store && !piece.dictionary.empty() &&
      deflateSetDictionary(stream, piece.dictionary.data(), static_cast<uInt>(piece.dictionary.size())) != Z_OK) {
    piece.failed = true;
    return;
  }
  // The sync flush adds an empty stored block (5 bytes) to what the bound counts.
  const std::size_t bound = deflateBound(stream, piece.inputSize) + 16;
  if (piece.output.size() < bound) piece.output.resize(bound);
  stream->next_in = piece.input.data();
  stream->avail_in = static_cast<uInt>(piece.inputSize);
  piece.outputSize = 0;
  piece.failed = !deflateInto(stream, piece.last ? Z_FINISH : Z_SYNC_FLUSH, piece.output, piece.outputSize);
}

bool deflateWhole(const unsigned char* data, std::size_t length, int level, std::vector<unsigned char>& output) {
  z_stream* stream = pieceCompressor.fresh(level);
  if (stream == nullptr) return false;
  output.resize(deflateBound(stream, length) + 16);
  stream->next_in = const_cast<unsigned char*>(data);
  stream->avail_in = static_cast<uInt>(length);
  std::size_t used = 0;
  if (!deflateInto(stream, Z_FINISH, output, used)) return false;
  output.resize(used);
  return true;
}

}  // namespace strovia::platform::zip
