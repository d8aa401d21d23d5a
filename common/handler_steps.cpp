#include "common/handler_steps.h"

#include <string_view>

namespace strovia {

std::string handlerPlace(const CallPlace& where) {
  // GCC and clang name a member as "void strovia::forms::MainForm::tbTools_ButtonClick(...)"; the
  // handler is the last name before the parameters, its window the class before that. A function
  // outside a window class is named alone.
  std::string_view name = where.function_name();
  name = name.substr(0, name.find('('));
  if (const auto space = name.rfind(' '); space != std::string_view::npos) name.remove_prefix(space + 1);
  const auto last = name.rfind("::");
  if (last == std::string_view::npos) return std::string(name);
  const std::string_view handler = name.substr(last + 2);
  std::string_view owner = name.substr(0, last);
  if (const auto before = owner.rfind("::"); before != std::string_view::npos) owner.remove_prefix(before + 2);
  if (owner == "MainForm") owner = "frmMain_Strovia";
  else if (!owner.starts_with("frm")) return std::string(handler);
  return std::string(handler) + " of Formular " + std::string(owner);
}

}  // namespace strovia
