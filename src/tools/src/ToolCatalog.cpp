// Building the catalogue of built-in tools with their cursors once, and registering them with a session.
#include "tools/ToolCatalog.h"

#include <cstdint>
#include <optional>
#include <utility>

#include "detail/ToolRegistration.h"
#include "tools/ToolCursor.h"

namespace tools {

namespace {

// Turns the static tool table into catalogue records and registers the tools that can be built.
// Cursor images, catalogue records and table rows share one index, so a tool's row ties its pieces
// together and also gives its order. ToolCatalog builds the records on first use, drawing the
// cursors on the way, and RegisterBuiltinTools passes them on with the table.
std::optional<ToolCursor> DrawToolCursor(const ToolSpec& spec) {
  switch (spec.cursor) {
    case CursorForm::kIcon:
      return MakeIconCursor(spec.icon, spec.hotspot_x, spec.hotspot_y);
    case CursorForm::kCrosshair:
      return MakeCrosshairCursor(spec.icon);
    case CursorForm::kNoCursor:
      break;
  }
  return std::nullopt;
}

// The images the catalogue records point into, drawn once and kept for the life of the process.
const std::array<std::optional<ToolCursor>, kBuiltinToolCount>& ToolCursors() {
  // A local static is initialised once, on the first call, even if several threads arrive
  // together.
  static const std::array<std::optional<ToolCursor>, kBuiltinToolCount> cursors = [] {
    std::array<std::optional<ToolCursor>, kBuiltinToolCount> drawn;
    for (size_t row = 0; row < kToolTable.size(); ++row) drawn[row] = DrawToolCursor(kToolTable[row]);
    return drawn;
  }();
  return cursors;
}

std::array<ToolInfo, kBuiltinToolCount> BuildToolCatalog() {
  std::array<ToolInfo, kBuiltinToolCount> catalog;
  for (size_t row = 0; row < kToolTable.size(); ++row) {
    const ToolSpec& spec = kToolTable[row];
    // A reference into the static array, not a copy: the views taken from it below must outlive
    // this function. A row without a cursor gets empty views.
    const std::optional<ToolCursor>& cursor = ToolCursors()[row];
    catalog[row] = ToolInfo{
        .kind = spec.kind,
        .label = std::string(spec.label),
        .shortcut = std::string(ShortcutText(spec.default_key)),
        .listed = spec.listed,
        .icon = cursor ? cursor->IconImage() : ToolImageView{},
        .cursor = cursor ? cursor->CursorImage() : ToolImageView{},
        .order = static_cast<int32_t>(row),
        .group_start = spec.group_start,
    };
  }
  return catalog;
}

}  // namespace

// The letter keys form two separate runs of codes, neither alphabetical, so each run has its own
// string. The strings must follow the order of the key codes: the code four above kA gives "Y",
// the one two above kB gives "G". Keys without a text give an empty view.
std::string_view ShortcutText(Key key) {
  switch (key) {
    case Key::kPlus:
      return "+";
    case Key::kMinus:
      return "-";
    case Key::kSpace:
      return "Space";
    default:
      break;
  }
  static constexpr std::string_view kUpperLetters = "ACEFYHLMOPQRSTZ";
  static constexpr std::string_view kLaterUpperLetters = "BDGIJKNUVWX";
  const auto code = static_cast<uint32_t>(key);
  if (code >= static_cast<uint32_t>(Key::kA) && code <= static_cast<uint32_t>(Key::kZ)) {
    return kUpperLetters.substr(code - static_cast<uint32_t>(Key::kA), 1);
  }
  if (code >= static_cast<uint32_t>(Key::kB) && code <= static_cast<uint32_t>(Key::kX)) {
    return kLaterUpperLetters.substr(code - static_cast<uint32_t>(Key::kB), 1);
  }
  return {};
}

const std::array<ToolInfo, kBuiltinToolCount>& ToolCatalog() {
  static const std::array<ToolInfo, kBuiltinToolCount> catalog = BuildToolCatalog();
  return catalog;
}

RegisteredTool MakeRegistration(const ToolInfo& info) {
  return RegisteredTool{
      .kind = info.kind,
      .label = info.label,
      .shortcut = info.shortcut,
      .listed = info.listed,
      .icon = info.icon,
      .cursor = info.cursor,
      .order = info.order,
      .group_start = info.group_start,
  };
}

// rows and infos are parallel, so infos needs at least as many elements as rows. The first failed
// registration ends the loop and is returned; tools registered before it are not taken back.
ToolVoidResult detail::RegisterTools(Tools& tools, std::span<const ToolSpec> rows, std::span<const ToolInfo> infos,
                                     const ToolServices& services) {
  for (size_t row = 0; row < rows.size(); ++row) {
    // A row without a factory keeps its catalogue record but is not registered.
    if (!rows[row].factory) continue;
    // A tool whose session service is missing is left out, like one not built.
    std::unique_ptr<Tool> tool = rows[row].factory(services);
    if (!tool) continue;
    if (ToolVoidResult registered = tools.Register(MakeRegistration(infos[row]), std::move(tool)); !registered) {
      return registered;
    }
  }
  return {};
}

ToolVoidResult RegisterBuiltinTools(Tools& tools, const ToolServices& services) {
  return detail::RegisterTools(tools, kToolTable, ToolCatalog(), services);
}

// Keys outside the accepted codes return before the search, so a row whose default_key lies
// outside them cannot match. kB is named separately because its letter run is not the one starting
// at kA. If two rows share a key, the earlier one wins.
ToolKind ToolForShortcutKey(Key key) {
  const auto code = static_cast<uint32_t>(key);
  const bool shortcut_key =
      (code >= static_cast<uint32_t>(Key::kA) && code <= static_cast<uint32_t>(Key::kSpace)) || key == Key::kB;
  if (!shortcut_key) return ToolKind::kNone;
  for (const ToolSpec& spec : kToolTable) {
    if (spec.default_key == key) return spec.kind;
  }
  return ToolKind::kNone;
}

}  // namespace tools
