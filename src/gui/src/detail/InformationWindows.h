// The two information windows: the About dialog with the credits, and the Diagnostics panel with figures about
// the open model. Neither asks for anything.
#pragma once

#include <string>
#include <string_view>

#include "foundation/version/ProgramVersion.h"
#include "gui/MenuEntry.h"
#include "gui/glyph/IconGlyphs.h"

namespace application {
struct PresentationState;
}

namespace gui::detail {

inline constexpr const char* kVersion = version::kProgramVersion;
inline constexpr char kBuildDescription[] = "Quarvel 0.28";
// The diagnostics glyph, then the title; the identity after ### is where its place is remembered.
inline constexpr char kDiagnosticsTitle[] = "\xEE\x80\x81  Diagnostics###Model viewer";
static_assert(std::string_view(kDiagnosticsTitle).starts_with(glyph::kDiagnostics));

// Opens the popup when requested (clearing the request) and draws it while it shows.
void DrawAboutDialog(bool& requested);

class ImDiagnostics {
 public:
  static MenuEntry GetMenuEntry(bool& open);
  // The tab's content in the right column's upper pane.
  static void DrawContent(const application::PresentationState& presentation);
};

// "{} of {}" against a limit, or the value alone without one; bytes in MiB with one decimal.
std::string HistoryStepsText(uint64_t steps, uint64_t limit);
std::string HistoryMemoryText(uint64_t bytes, uint64_t limit);

}  // namespace gui::detail
