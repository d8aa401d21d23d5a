#pragma once
// A slot through which a window calls an operation that another part of the program provides:
// the profile store, the backup run, a window that is built elsewhere. The part that owns the
// operation plugs its function in (start-up does the wiring; tests plug in fakes). Calling an empty
// slot does nothing and returns the result type's default, so a window works, quietly, before every
// part it calls exists.
//
//   Seam<void()> saveSettings;
//   form.saveSettings = [] { A_Strovia_Sub::Save_Settings(); };
//   form.saveSettings();  // nothing happens while the slot is empty

#include <functional>
#include <type_traits>
#include <utility>

namespace strovia::ui {

template <class Signature>
class Seam;

template <class Result, class... Args>
class Seam<Result(Args...)> {
 public:
  using Function = std::function<Result(Args...)>;

  Seam() = default;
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

}  // namespace strovia::ui
