// What the status bar and the measurement box show of the current tool.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tools {

// Up to three key names, upper case ("SHIFT", "CTRL"), the unused ones empty, and the action they do.
struct KeyHint {
  std::array<std::string_view, 3> keys;
  std::string_view action;
};

// Something the user can type into the measurement box ("150%") and what it means ("Percent").
struct InputExample {
  std::string_view text;
  std::string_view meaning;
};

// An option switch shown with its state; a switch with an empty label is not shown.
struct StatusToggle {
  std::string_view label;
  bool on = false;
};

// The texts are views into constant text or into the tool's own strings: callers copy what they keep.
struct ToolStatus {
  // The prompt, or the tool's error text when error is set.
  std::string_view message;
  std::span<const KeyHint> key_hints;
  // Names of the steps of the gesture, and the index of the one in progress.
  std::span<const std::string_view> steps;
  uint64_t current_step = 0;
  std::span<const InputExample> examples;
  std::array<StatusToggle, 3> toggles;
  bool error = false;
};

struct MeasurementBox {
  enum class State : int32_t {
    kEmpty = 0,
    // The tool's own value.
    kValue = 1,
    kTypedValid = 2,
    kTypedInvalid = 3,
  };

  std::string_view label = "Distance";
  // The tool's current value, or the typed text while typing.
  std::string value;
  State state = State::kEmpty;
  // A hint or an error about the typed text.
  std::string message;
};

}  // namespace tools
