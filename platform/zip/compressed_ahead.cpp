#include "platform/zip/compressed_ahead.h"

#include "platform/zip/compression_workers.h"
#include "platform/zip/deflate_piece.h"
#include "platform/zip_archive.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <unordered_map>
#include <sys/resource.h>
#include <zlib.h>

namespace strovia::platform::zip {
namespace {

enum class Status { Queued, Running, Done, NotPrepared };

struct Item {
  std::string path;
  int level = 6;
  Status status = Status::Queued;
  bool dropped = false;      // discarded while a worker compressed it
  std::size_t reserved = 0;  // budget held for it
  PreparedMember prepared;
};

// What a worker reserves for a file while it reads and compresses it: the data and its deflated
// form at worst.
std::size_t reservationFor(std::uint64_t size) { return static_cast<std::size_t>(2 * size + 1024); }

}  // namespace

struct CompressedAhead::State {
  CompressionWorkers* workers = nullptr;
  std::size_t budget = 0;
  mutable std::mutex mutex;
  std::condition_variable done;
  std::vector<std::shared_ptr<Item>> items;
  std::unordered_map<std::string, std::size_t> indexOf;
  std::size_t next = 0;     // the first item no worker has looked at
  std::size_t cursor = 0;   // items before it were taken or dropped
  std::size_t used = 0;
  std::size_t prepared = 0;
  std::size_t named = 0;
  unsigned activeJobs = 0;
  std::size_t heldOpen = 0;  // prepared files kept open for the add
  std::size_t mostHeldOpen = 0;

  // Lets go of an item that will not be taken.
  void release(Item& item) {
    if (item.status == Status::Queued) item.status = Status::NotPrepared;
    if (item.status == Status::Running) {
      item.dropped = true;  // its worker gives the budget back
      return;
    }
    used -= item.reserved;
    item.reserved = 0;
    item.prepared.data = {};
    if (item.prepared.source) {
      item.prepared.source.reset();
      --heldOpen;
    }
  }

  void clear() {
    for (std::size_t i = cursor; i < items.size(); ++i) release(*items[i]);
    items.clear();
    indexOf.clear();
    next = cursor = 0;
  }
};

namespace {

using StatePtr = std::shared_ptr<CompressedAhead::State>;

void startJobs(const StatePtr& state);

// Reads and deflates the file; false when it is left to the add.
bool prepare(std::uint64_t size, SourceFile& source, int level, PreparedMember& prepared) {
  std::vector<unsigned char> data(static_cast<std::size_t>(size));
  std::size_t total = 0;
  while (total < data.size()) {
    const std::size_t got = source.read(data.data() + total, data.size() - total);
    if (got == 0) return false;
    total += got;
  }
  if (source.changedSinceOpened()) return false;
  prepared.level = level;
  prepared.crc = static_cast<std::uint32_t>(crc32_z(crc32_z(0, nullptr, 0), data.data(), data.size()));
  if (!deflateWhole(data.data(), data.size(), level, prepared.data)) return false;
  prepared.data.shrink_to_fit();  // the budget holds more files when they keep only their deflated size
  return true;
}

// One worker job: the next planned file. It queues itself again while files wait and the budget
// has room, so the files' jobs take turns with the pieces of a large member.
void compressNext(const StatePtr& state) {
  std::shared_ptr<Item> item;
  int level = 0;
  {
    std::lock_guard lock(state->mutex);
    while (state->next < state->items.size() && state->items[state->next]->status != Status::Queued) ++state->next;
    if (state->next >= state->items.size()) {
      --state->activeJobs;
      return;
    }
    item = state->items[state->next++];
    item->status = Status::Running;
    level = item->level;
  }

  std::shared_ptr<SourceFile> source;
  try {
    source = std::make_shared<SourceFile>(item->path, SourceFile::Reader::Worker);
  } catch (const ZipError&) {
    source.reset();
  }
  const bool fits = source && source->size() > 0 && source->size() <= CompressedAhead::kLargestFile;
  std::size_t reserve = fits ? reservationFor(source->size()) : 0;
  {
    std::lock_guard lock(state->mutex);
    if (item->dropped || !fits) {
      item->status = Status::NotPrepared;
      state->done.notify_all();
    } else if (state->used > 0 && state->used + reserve > state->budget) {
      // No room now: the file waits for the add to take what is prepared.
      item->status = Status::Queued;
      state->next = state->cursor;  // looked at again from the first file not taken
      --state->activeJobs;
      state->done.notify_all();
      return;
    } else {
      state->used += reserve;
      item->reserved = reserve;
    }
  }

  if (item->reserved > 0) {
    PreparedMember prepared;
    bool ok = false;
    try {
      ok = prepare(source->size(), *source, level, prepared);
    } catch (...) {
      ok = false;  // the add reads the file itself and reports what it meets
    }
    std::lock_guard lock(state->mutex);
    if (ok && !item->dropped && state->heldOpen < state->mostHeldOpen) {
      prepared.source = std::move(source);
      ++state->heldOpen;
    }
    source.reset();
    if (item->dropped || !ok) {
      state->used -= item->reserved;
      item->reserved = 0;
      item->status = Status::NotPrepared;
    } else {
      const std::size_t held = prepared.data.capacity();
      state->used -= item->reserved;
      state->used += held;
      item->reserved = held;
      item->prepared = std::move(prepared);
      item->status = Status::Done;
      ++state->prepared;
    }
    state->done.notify_all();
  }

  {
    std::lock_guard lock(state->mutex);
    --state->activeJobs;
  }
  startJobs(state);
}

// Hands the workers as many jobs as they have threads while planned files wait.
void startJobs(const StatePtr& state) {
  unsigned start = 0;
  {
    std::lock_guard lock(state->mutex);
    const unsigned count = state->workers->count();
    std::size_t waiting = 0;
    for (std::size_t i = state->next; i < state->items.size() && waiting < count; ++i) {
      if (state->items[i]->status == Status::Queued) ++waiting;
    }
    while (state->activeJobs < count && start < waiting && state->used < state->budget) {
      ++state->activeJobs;
      ++start;
    }
  }
  for (unsigned i = 0; i < start; ++i) state->workers->submit([state] { compressNext(state); });
}

}  // namespace

CompressedAhead::CompressedAhead(CompressionWorkers& workers, std::size_t budget) : state_(std::make_shared<State>()) {
  state_->workers = &workers;
  state_->budget = budget;
  state_->mostHeldOpen = mostHeldOpen();
}

std::size_t CompressedAhead::mostHeldOpen() {
  struct rlimit limit {};
  const rlim_t open = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 ? limit.rlim_cur : 0;
  return static_cast<std::size_t>(std::min<rlim_t>(open / 4, 1024));
}

CompressedAhead::~CompressedAhead() { discard(); }

void CompressedAhead::add(const std::vector<std::string>& paths, int level) {
  {
    std::lock_guard lock(state_->mutex);
    State& state = *state_;
    // The files taken or dropped leave the list once they are most of it.
    if (state.cursor > 1024 && state.cursor > state.items.size() / 2) {
      state.items.erase(state.items.begin(), state.items.begin() + static_cast<std::ptrdiff_t>(state.cursor));
      state.indexOf.clear();
      for (std::size_t i = 0; i < state.items.size(); ++i) state.indexOf.emplace(state.items[i]->path, i);
      state.next -= std::min(state.next, state.cursor);
      state.cursor = 0;
    }
    for (const std::string& path : paths) {
      if (path.empty()) continue;
      auto known = state.indexOf.find(path);
      if (known != state.indexOf.end() && known->second >= state.cursor) continue;
      auto item = std::make_shared<Item>();
      item->path = path;
      item->level = level;
      state.indexOf[path] = state.items.size();
      state.items.push_back(std::move(item));
      ++state.named;
    }
  }
  startJobs(state_);
}

void CompressedAhead::discard() {
  std::lock_guard lock(state_->mutex);
  state_->clear();
}

std::optional<PreparedMember> CompressedAhead::take(const std::string& path, int level,
                                                    const std::optional<ZipFileFound>& found) {
  std::optional<PreparedMember> result;
  {
    std::unique_lock lock(state_->mutex);
    auto found = state_->indexOf.find(path);
    if (found == state_->indexOf.end() || found->second < state_->cursor) return std::nullopt;
    const std::size_t index = found->second;
    for (std::size_t i = state_->cursor; i < index; ++i) state_->release(*state_->items[i]);
    state_->cursor = index + 1;
    std::shared_ptr<Item> item = state_->items[index];
    state_->done.wait(lock, [&] { return item->status != Status::Running; });
    if (item->status == Status::Done && item->level == level) {
      result = std::move(item->prepared);
      if (result->source) --state_->heldOpen;
    }
    state_->release(*item);
  }
  startJobs(state_);  // the budget has room again
  // A file written to, deleted, renamed or replaced since it was opened, or another than the one
  // found at the path, is left to the add, which reads what is there now.
  const auto isTheFileFound = [&](const SourceFile& source) {
    if (!found) return source.stillAtItsPath();
    return source.device() == found->device && source.inode() == found->inode;
  };
  try {
    if (result && !(result->source && isTheFileFound(*result->source) && result->source->untouchedSinceOpened())) {
      result.reset();
    }
  } catch (const ZipError&) {
    result.reset();
  }
  return result;
}

std::size_t CompressedAhead::bytesHeld() const {
  std::lock_guard lock(state_->mutex);
  return state_->used;
}

std::size_t CompressedAhead::preparedCount() const {
  std::lock_guard lock(state_->mutex);
  return state_->prepared;
}

bool CompressedAhead::waitUntilPrepared(std::size_t count, std::chrono::milliseconds limit) const {
  std::unique_lock lock(state_->mutex);
  return state_->done.wait_for(lock, limit, [&] { return state_->prepared >= count; });
}

std::size_t CompressedAhead::namedCount() const {
  std::lock_guard lock(state_->mutex);
  return state_->named;
}

}  // namespace strovia::platform::zip
