// The interface state file's panel and column sections and the typed fields' validators on any text: every panel
// section read writes one that reads back to the same flags, a column split stays in its ranges and reads back
// from what it writes, and no field validator aborts or answers a value that is no finite number.
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "detail/DockLayout.h"
#include "detail/PanelOpenStates.h"
#include "gui/FieldValidation.h"

namespace {

constexpr std::array<const char*, 7> kPanels{"Properties", "Materials", "Outliner",    "Scenes",
                                             "Layers",     "Sun",       "Soften Edges"};

template <typename Line>
void ForEachLine(std::string_view text, Line line) {
  while (!text.empty()) {
    const size_t end = std::min(text.find_first_of("\r\n"), text.size());
    std::string_view current = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    current = current.substr(0, current.find('\0'));
    if (current.empty() || current.front() == '[' || current.front() == ';') continue;
    line(current);
  }
}

void CheckPanels(std::string_view text) {
  std::array<bool, kPanels.size()> first{};
  gui::detail::PanelOpenStates read;
  for (size_t i = 0; i < kPanels.size(); ++i) read.Register(kPanels[i], &first[i]);
  ForEachLine(text, [&](std::string_view line) { read.ReadLine(line); });
  if (read.NoteChanges()) __builtin_trap();
  std::array<bool, kPanels.size()> second{};
  gui::detail::PanelOpenStates reread;
  for (size_t i = 0; i < kPanels.size(); ++i) reread.Register(kPanels[i], &second[i]);
  ForEachLine(read.Write(), [&](std::string_view line) { reread.ReadLine(line); });
  if (first != second) __builtin_trap();
}

void CheckColumnSplit(std::string_view text) {
  gui::detail::ColumnSplit split;
  ForEachLine(text, [&](std::string_view line) { gui::detail::ReadColumnSplitLine(line, split); });
  if (!(split.columnWidth >= 1 && split.columnWidth <= 16384)) __builtin_trap();
  if (!(split.upperShare >= gui::detail::kMinimumUpperShare && split.upperShare <= gui::detail::kMaximumUpperShare)) {
    __builtin_trap();
  }
  gui::detail::ColumnSplit reread;
  ForEachLine(gui::detail::WriteColumnSplit(split),
              [&](std::string_view line) { gui::detail::ReadColumnSplitLine(line, reread); });
  if (reread != split) __builtin_trap();
  for (const float width : {0.0f, 800.0f, 4000.0f}) {
    const gui::detail::DockLayout layout = gui::detail::ComputeDockLayout(width, 600, 24, {true, true}, split);
    if (!(layout.viewport.width >= 0) || !(layout.upper_pane->height >= 0) || !(layout.lower_pane->height >= 0)) {
      __builtin_trap();
    }
  }
}

void CheckValidators(std::string_view text) {
  const auto check = [](const gui::FieldValidation& result) {
    if (result && !std::isfinite(*result)) __builtin_trap();
    if (!result && result.error().empty()) __builtin_trap();
  };
  check(gui::ValidateNumber(text, {.minimum = -1.0, .maximum = 1e6, .decimals = 3}));
  check(gui::ValidateInteger(text, {.minimum = -5}));
  check(gui::ValidateAngle(text, {.maximum = 3.0, .decimals = 2}));
  for (uint32_t unit = 0; unit < 7; ++unit) {
    check(gui::ValidateLength(text, {.lengthUnit = unit, .decimals = 2, .showSuffix = true}, {.minimum = 0.0}));
  }
  if (const std::optional<double> value = gui::ParseDecimal(text); value && !std::isfinite(*value)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Field texts are one line typed into a box; the sections are a file of any length.
  if (size > 1 << 16) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckPanels(text);
  CheckColumnSplit(text);
  CheckValidators(text);
  return 0;
}
