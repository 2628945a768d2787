// The About dialog with its credits and the Diagnostics panel with the open model's figures.
#include "detail/InformationWindows.h"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>

#include "application/presentation/PresentationState.h"
#include "detail/OpenSourceCredits.h"
#include "gui/ModalDialog.h"
#include "gui/Widgets.h"
#include "gui/theme/Theme.h"

namespace gui::detail {
namespace {

// Draws two read-only views: a modal About dialog, and a Diagnostics panel that is rebuilt from
// the presentation state on each draw. The About dialog opens through a flag owned by the caller,
// which is cleared once the popup has been requested. The panel turns its counts and byte sizes
// into text first and hands them to a shared two-column table, where a history limit of 0 stands
// for no limit.
constexpr char kAboutTitle[] = "About Quarvel";
constexpr float kLogoWidth = 340.0f;

// Divides by 1024 * 1024 and keeps one decimal, so 1572864 bytes reads "1.5 MiB".
std::string Mebibytes(uint64_t bytes) {
  return fmt::format("{:.1f} MiB", static_cast<double>(bytes) / 1048576.0);
}

// A two-column table whose columns share the width, labels muted.
void StatisticsTable(const char* id, std::initializer_list<std::pair<const char*, std::string>> rows) {
  // EndTable may be called only after BeginTable returned true, hence the early return.
  if (!ImGui::BeginTable(id, 2, ImGuiTableFlags_SizingStretchSame)) return;
  for (const auto& [label, value] : rows) {
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::TextColored(ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled), "%s", label);
    ImGui::TableNextColumn();
    ImGui::TextUnformatted(value.c_str());
  }
  ImGui::EndTable();
}

}  // namespace

// With a limit of 100, 12 steps read "12 of 100"; with a limit of 0 they read just "12".
std::string HistoryStepsText(uint64_t steps, uint64_t limit) {
  return limit != 0 ? fmt::format("{} of {}", steps, limit) : fmt::format("{}", steps);
}

// Both figures carry their own unit, as in "1.5 MiB of 64.0 MiB"; a limit of 0 leaves the used
// amount alone.
std::string HistoryMemoryText(uint64_t bytes, uint64_t limit) {
  return limit != 0 ? fmt::format("{} of {}", Mebibytes(bytes), Mebibytes(limit)) : Mebibytes(bytes);
}

void DrawAboutDialog(bool& requested) {
  if (requested) {
    // Clearing the caller's flag makes this a single request; left set, it would ask for the popup
    // again on every frame, even after the user closed it.
    requested = false;
    ImGui::OpenPopup(kAboutTitle);
  }
  const ImVec2 work = ImGui::GetMainViewport()->WorkSize;
  // The preferred 720 by 520 shrinks to the viewport's work area, so the dialog fits a small main
  // window.
  ModalDialog dialog(kAboutTitle, {.windowFlags = ImGuiWindowFlags_NoSavedSettings,
                                   .size = ImVec2{std::min(720.0f, work.x), std::min(520.0f, work.y)},
                                   .closable = true});
  if (!dialog.IsOpen()) return;
  const float available = ImGui::GetContentRegionAvail().x;
  // In a narrow dialog the logo takes the available width; otherwise half of the spare width goes
  // to its left and centers it.
  const float logo_width = std::min(available, kLogoWidth);
  const ImVec2 top = ImGui::GetCursorScreenPos();
  const float logo_height =
      DrawLogo(*ImGui::GetWindowDrawList(), {top.x + (available - logo_width) * 0.5f, top.y + 16.0f}, logo_width);
  // Drawing into the draw list moves no layout cursor, so this reserves the logo's height plus 16
  // pixels above and 16 below. Without it the text would start on top of the logo.
  ImGui::Dummy({available, logo_height + 32.0f});
  ImGui::TextWrapped("A 3D modeling application.");
  ImGui::Text("Version %s", kVersion);
  if (ImGui::Button("Copy build info")) ImGui::SetClipboardText(kBuildDescription);
  ImGui::Spacing();
  ImGui::Separator();
  ImGui::Spacing();
  ImGui::TextWrapped("With thanks to the open-source projects that make Quarvel possible.");
  ImGui::Spacing();
  // The table takes the height that remains after one row of buttons and its spacing, which keeps
  // Close visible while the credits scroll. The 60 pixel minimum below covers a dialog too short
  // for that, where this difference can even be negative.
  const float table_height =
      ImGui::GetContentRegionAvail().y - ImGui::GetFrameHeightWithSpacing() - ImGui::GetStyle().ItemSpacing.y;
  constexpr ImGuiTableFlags kFlags = ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerH | ImGuiTableFlags_ScrollY;
  if (ImGui::BeginTable("Open-source licenses", 3, kFlags, {0, std::max(table_height, 60.0f)})) {
    // Keeps the header row in place while the credits scroll under it.
    ImGui::TableSetupScrollFreeze(0, 1);
    ImGui::TableSetupColumn("Component", ImGuiTableColumnFlags_WidthStretch, 2.0f);
    ImGui::TableSetupColumn("License", ImGuiTableColumnFlags_WidthStretch, 1.5f);
    ImGui::TableSetupColumn("Text", ImGuiTableColumnFlags_WidthFixed, ImGui::CalcTextSize("View license").x);
    ImGui::TableHeadersRow();
    for (const OpenSourceCredit& credit : kOpenSourceCredits) {
      // Each row's link has the same label, so the credit's name goes on the ID stack to tell the
      // links apart.
      ImGui::PushID(credit.name.data(), credit.name.data() + credit.name.size());
      ImGui::TableNextRow();
      ImGui::TableNextColumn();
      // The name is passed with its length because a string view need not end in a null character.
      ImGui::TextWrapped("%.*s", static_cast<int>(credit.name.size()), credit.name.data());
      ImGui::TableNextColumn();
      ImGui::TextWrapped("%.*s", static_cast<int>(credit.license.size()), credit.license.data());
      ImGui::TableNextColumn();
      TextLink("View license", credit.address);
      ImGui::PopID();
    }
    ImGui::EndTable();
  }
  dialog.Buttons({.cancel = "Close"});
}

MenuEntry ImDiagnostics::GetMenuEntry(bool& open) {
  // The action holds a reference to open, so the flag has to outlive the returned entry.
  return MakeCheckedMenuEntry(kDiagnosticsTitle, open, true, [&open] { open = !open; });
}

void ImDiagnostics::DrawContent(const application::PresentationState& presentation) {
  ImGui::TextColored(ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled), "DOCUMENT");
  ImGui::PushFont(theme::Font(theme::FontFace::kRegular, 20.0f));
  // A load in progress takes precedence over the name of the document, and an empty name falls
  // back to a fixed title.
  if (presentation.loading) {
    ImGui::Text("Loading %s...", presentation.loading_name.c_str());
  } else if (!presentation.document_name.empty()) {
    ImGui::TextWrapped("%s", presentation.document_name.c_str());
  } else {
    ImGui::TextUnformatted("Untitled model");
  }
  ImGui::PopFont();
  ImGui::Spacing();
  if (presentation.has_scene_statistics) {
    SectionSeparator("Geometry");
    const application::SceneStatistics& statistics = presentation.scene_statistics;
    StatisticsTable("Scene statistics", {{"Meshes", fmt::format("{}", statistics.meshes)},
                                         {"Instances", fmt::format("{}", statistics.instances)},
                                         {"Triangles", fmt::format("{}", statistics.triangles)},
                                         {"Edges", fmt::format("{}", statistics.edges)}});
  }
  SectionSeparator("Undo History");
  StatisticsTable("History statistics",
                  {{"Steps", HistoryStepsText(presentation.undo_count, presentation.history_max_entries)},
                   {"Memory", HistoryMemoryText(presentation.undo_bytes, presentation.history_max_bytes)}});
  // One limit is enough for the note; with both at 0 it would describe limits that don't exist.
  if (presentation.history_max_entries != 0 || presentation.history_max_bytes != 0) {
    ImGui::TextColored(ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled),
                       "The oldest undo steps are dropped past these limits.");
  }
  if (!presentation.import_warnings.empty()) {
    SectionSeparator("Warnings");
    ImGui::PushStyleColor(ImGuiCol_Text, theme::GetColorVec4(theme::Role::kWarning));
    // Warnings go through "%s" so that a percent sign in their text is not read as a format.
    for (const std::string& warning : presentation.import_warnings) ImGui::TextWrapped("%s", warning.c_str());
    ImGui::PopStyleColor();
  }
  ImGui::Separator();
  ImGui::TextColored(ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled), "Viewport  /  %.0f fps",
                     ImGui::GetIO().Framerate);
}

}  // namespace gui::detail
