// The names that tool arguments give the request's enumerations, and their lookup.
#pragma once

#include <array>
#include <expected>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>

#include "detail/JsonText.h"
#include "mcp/ToolRequest.h"

namespace mcp::detail {

// Maps the names used in tool arguments to enumeration values through small constexpr tables, one
// for each enumeration. LookUpName scans the table it is given from front to back and returns the
// matching value, or a message that quotes the argument's name and the value received.
template <typename T, size_t N>
using NameTable = std::array<std::pair<std::string_view, T>, N>;

inline constexpr NameTable<MouseButton, 3> kMouseButtons = {
    {{"left", MouseButton::kLeft}, {"middle", MouseButton::kMiddle}, {"right", MouseButton::kRight}}};
inline constexpr NameTable<ButtonAction, 2> kButtonActions = {
    {{"down", ButtonAction::kDown}, {"up", ButtonAction::kUp}}};
inline constexpr NameTable<KeyAction, 3> kKeyActions = {
    {{"press", KeyAction::kPress}, {"down", KeyAction::kDown}, {"up", KeyAction::kUp}}};
inline constexpr NameTable<FitTarget, 2> kFitTargets = {
    {{"model", FitTarget::kModel}, {"selection", FitTarget::kSelection}}};
// The tables are separate, so "left" can mean a view here and a mouse button in kMouseButtons.
inline constexpr NameTable<FitView, 7> kFitViews = {{{"iso", FitView::kIso},
                                                     {"top", FitView::kTop},
                                                     {"bottom", FitView::kBottom},
                                                     {"front", FitView::kFront},
                                                     {"back", FitView::kBack},
                                                     {"left", FitView::kLeft},
                                                     {"right", FitView::kRight}}};

// The schema check has limited the argument to the table's names; anything else still gets a message.
template <typename T, size_t N>
std::expected<T, std::string> LookUpName(const NameTable<T, N>& table, const nlohmann::json& value,
                                         std::string_view argument) {
  // get_ref throws on a value that is not a string, so such a value skips the scan and ends in the
  // message below.
  if (value.is_string()) {
    const auto& name = value.get_ref<const std::string&>();
    for (const auto& [known, result] : table) {
      // The comparison is exact, including case: "Top" does not match "top".
      if (known == name) return result;
    }
  }
  return std::unexpected("`" + std::string(argument) + "` names nothing known: " + JsonText(value));
}

}  // namespace mcp::detail
