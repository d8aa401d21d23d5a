#pragma once
// A slot through which one part of the program calls an operation that another part provides: the
// window calls the profile store, the backup run calls the destinations, delivery calls the FTP
// module. The slot is a member of the object on which the operation is called, and it is named in
// that object's SeamSet; the part that owns the operation plugs its function in where the program
// builds that object (app/system_startup_steps.cpp), and tests plug in fakes. Calling an empty slot
// does nothing and returns the result type's default; start-up's test lists every slot of the
// program as shipped and fails on an empty one.
//
//   SeamSet seams{"fMainForm"};
//   Seam<void()> saveSettings{seams, "saveSettings"};
//   form.saveSettings = [] { A_Strovia_Sub::Save_Settings(); };
//   form.saveSettings();  // nothing happens while the slot is empty

#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace strovia {

// What a SeamSet knows of each of its slots.
class SeamBase {
 public:
  virtual bool plugged() const = 0;
  virtual void unplug() = 0;

 protected:
  SeamBase() = default;
  ~SeamBase() = default;
};

// The slots of one object, by name, and the list of every object's slots that exist now.
class SeamSet {
 public:
  struct Entry {
    const char* name;
    SeamBase* seam;
  };

  explicit SeamSet(std::string owner) : owner_(std::move(owner)) {
    const std::lock_guard<std::mutex> lock(registryMutex());
    registry().push_back(this);
  }
  ~SeamSet() {
    const std::lock_guard<std::mutex> lock(registryMutex());
    auto& sets = registry();
    sets.erase(std::remove(sets.begin(), sets.end(), this), sets.end());
  }
  SeamSet(const SeamSet&) = delete;
  SeamSet& operator=(const SeamSet&) = delete;

  const std::string& owner() const { return owner_; }
  const std::vector<Entry>& entries() const { return entries_; }
  void add(const char* name, SeamBase& seam) { entries_.push_back({name, &seam}); }
  // Empties every slot (a test starts the program from nothing plugged).
  void unplugAll() {
    for (const Entry& entry : entries_) entry.seam->unplug();
  }

  // Every SeamSet that exists now, in the order they were made.
  static std::vector<SeamSet*> all() {
    const std::lock_guard<std::mutex> lock(registryMutex());
    return registry();
  }

 private:
  static std::vector<SeamSet*>& registry() {
    static std::vector<SeamSet*> sets;
    return sets;
  }
  static std::mutex& registryMutex() {
    static std::mutex mutex;
    return mutex;
  }

  std::string owner_;
  std::vector<Entry> entries_;
};

template <class Signature>
class Seam;

template <class Result, class... Args>
class Seam<Result(Args...)> final : public SeamBase {
 public:
  using Function = std::function<Result(Args...)>;

  // A slot of `owner`, listed there under `name`.
  Seam(SeamSet& owner, const char* name) { owner.add(name, *this); }
  Seam(const Seam&) = delete;
  Seam& operator=(const Seam&) = delete;

  Seam& operator=(Function function) {
    function_ = std::move(function);
    return *this;
  }
  Seam& operator=(std::nullptr_t) {
    function_ = nullptr;
    return *this;
  }

  // True when a function is plugged in.
  explicit operator bool() const { return static_cast<bool>(function_); }
  bool plugged() const override { return static_cast<bool>(function_); }
  void unplug() override { function_ = nullptr; }

  Result operator()(Args... args) const {
    if (!function_) {
      if constexpr (std::is_void_v<Result>) return;
      else return Result{};
    }
    // Called from a copy, so the function may replace itself while it runs.
    Function call = function_;
    return call(std::forward<Args>(args)...);
  }

 private:
  Function function_;
};

}  // namespace strovia
