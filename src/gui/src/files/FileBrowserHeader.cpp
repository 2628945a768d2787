// The file browser's toolbar: back, parent, breadcrumbs or typed location, view, new folder, search.
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>

#include "files/detail/BrowserInput.h"
#include "files/detail/FileIcons.h"
#include "files/detail/ImFileBrowser.h"
#include "files/detail/NewFolder.h"
#include "files/detail/PathText.h"
#include "gui/theme/Theme.h"

namespace gui::detail {
namespace {

// Draws the toolbar and turns its clicks, shortcuts and typed text into folder changes. DrawHeader
// handles the shortcuts first, then divides the row's width between the location area, the buttons
// and the search field. The location area shows either breadcrumbs or a text field, as
// editing_location_ says. Crumbs are rebuilt from the current folder whenever they are drawn, and
// leading ones give way to an ellipsis when space is short. Focus requests are flags that the
// matching field consumes when it is next drawn.
constexpr float kToolButtonGap = 2.0f;
constexpr float kSearchShare = 0.3f;
constexpr float kSearchMaxWidth = 220.0f;
constexpr float kFolderNameWidth = 260.0f;
constexpr float kCreateButtonWidth = 110.0f;
constexpr char kEllipsis[] = "\xE2\x80\xA6";

// One breadcrumb button: the text it shows and the full path it leads to.
struct Crumb {
  std::string label;
  std::filesystem::path folder;
};

bool ToolButton(const char* icon, const char* tooltip, bool enabled, bool active) {
  ImGui::BeginDisabled(!enabled);
  ImGui::PushStyleColor(ImGuiCol_Button, theme::GetColorVec4(theme::Role::kControl, active ? 1.0f : 0.0f));
  // The tooltip doubles as the button's ID after "##", so two buttons in the same ID scope need
  // different icons or tooltips.
  const std::string label = std::string(icon) + "##" + tooltip;
  const bool pressed = ImGui::Button(label.c_str());
  ImGui::PopStyleColor();
  ImGui::EndDisabled();
  // Disabled items do not count as hovered by default; the flag lets them show their tooltip too.
  DelayedTooltip(tooltip, ImGuiHoveredFlags_AllowWhenDisabled);
  return pressed;
}

// Mirrors how ImGui sizes a button, so DrawHeader can reserve the space before the button is
// drawn.
float GlyphButtonWidth(const char* icon) {
  return 2.0f * ImGui::GetStyle().FramePadding.x + ImGui::CalcTextSize(icon).x;
}

// The folder's crumbs: Home and what follows inside it, else the root and every folder below it.
std::vector<Crumb> BuildCrumbs(const std::filesystem::path& folder, const std::vector<Place>& places) {
  const std::filesystem::path normalized = NormalizeFolderText(folder);
  std::vector<Crumb> crumbs;
  std::filesystem::path base;
  std::filesystem::path rest;
  const auto home = std::ranges::find(places, PlaceKind::kHome, &Place::kind);
  const std::filesystem::path inside_home =
      home == places.end() ? std::filesystem::path() : normalized.lexically_relative(home->path);
  // With home at /home/u, the folder /home/u/docs/a leaves "docs/a", while /usr starts with ".."
  // and falls to the root branch. Home itself leaves ".", which the loop below skips, so its crumb
  // stands alone.
  if (!inside_home.empty() && *inside_home.begin() != "..") {
    crumbs.push_back({std::string(icons::kHome) + " " + home->label, home->path});
    base = home->path;
    rest = inside_home;
  } else {
    // /usr/lib gives crumbs for "/", "/usr" and "/usr/lib". A relative folder has no root, so its
    // first crumb opens "." and the others stay relative.
    base = normalized.root_path();
    crumbs.push_back({base.empty() ? std::string(icons::kDrive) : std::string(icons::kDrive) + " " + PathText(base),
                      base.empty() ? std::filesystem::path(".") : base});
    rest = normalized.relative_path();
  }
  for (const std::filesystem::path& element : rest) {
    if (element.empty() || element == ".") continue;
    base /= element;
    crumbs.push_back({PathText(element), base});
  }
  return crumbs;
}

// How many leading crumbs give way to the ellipsis so the rest fits the width; the last one always stays.
size_t HiddenCrumbs(const std::vector<Crumb>& crumbs, float width) {
  const ImGuiStyle& style = ImGui::GetStyle();
  const float separator = ImGui::CalcTextSize(icons::kCrumbSeparator).x + style.ItemSpacing.x;
  const auto crumb_width = [&](const char* label) {
    return 2.0f * style.FramePadding.x + ImGui::CalcTextSize(label).x + separator;
  };
  // Every crumb's width includes a separator, but n crumbs have only n - 1 between them, hence the
  // negative start.
  float total = -separator;
  for (const Crumb& crumb : crumbs) total += crumb_width(crumb.label.c_str());
  size_t hidden = 0;
  while (hidden + 1 < crumbs.size()) {
    // The ellipsis takes up space only once something is hidden. Say the crumbs take 100, 80 and
    // 60 including a separator of 10, and the ellipsis 30: the total of 230 exceeds a width of
    // 200, but hiding the first leaves 130 + 30 = 160, which fits.
    if (hidden == 0 ? total <= width : crumb_width(kEllipsis) + total <= width) break;
    total -= crumb_width(crumbs[hidden].label.c_str());
    ++hidden;
  }
  return hidden;
}

void CrumbSeparator() {
  // Half the spacing on each side adds up to the one full spacing that HiddenCrumbs counts per
  // separator.
  const float half_spacing = 0.5f * ImGui::GetStyle().ItemSpacing.x;
  ImGui::SameLine(0, half_spacing);
  ImGui::TextColored(theme::GetColorVec4(theme::Role::kTextMuted), "%s", icons::kCrumbSeparator);
  ImGui::SameLine(0, half_spacing);
}

}  // namespace

void ImFileBrowser::HandleShortcuts() {
  if (NamedChordPressed(false, true, ImGuiKey_LeftArrow)) {
    GoBack();
  } else if (NamedChordPressed(false, true, ImGuiKey_UpArrow)) {
    GoToParent();
  } else if (ChordPressed(true, false, GLFW_KEY_L)) {
    StartLocationEditing(GetCurrentFolder());
  } else if (ChordPressed(true, false, GLFW_KEY_F)) {
    focus_search_ = true;
  } else if (ChordPressed(true, false, GLFW_KEY_D)) {
    AddBookmark(GetCurrentFolder());
  }
}

void ImFileBrowser::DrawHeader() {
  popup_open_ = false;
  // Runs before the folder is read, so the toolbar already reflects a shortcut's change of folder.
  HandleShortcuts();
  const std::filesystem::path folder = GetCurrentFolder();

  if (ToolButton(icons::kBack, "Back (Alt+Left)", !history_.empty(), false)) GoBack();
  ImGui::SameLine(0, kToolButtonGap);
  if (ToolButton(icons::kParent, "Parent folder (Alt+Up)", HasParentFolder(folder), false)) GoToParent();
  ImGui::SameLine();

  const ImGuiStyle& style = ImGui::GetStyle();
  const float available = ImGui::GetContentRegionAvail().x;
  // The search field takes 30 percent of the row up to its cap: 180 of 600, but 220 of 1000.
  const float search_width = std::min(kSearchShare * available, kSearchMaxWidth);
  // The three spacings are the gaps after the location area, before the new folder button and
  // before the search field. These terms must match the items drawn below, or the row no longer
  // fits.
  const float crumb_width =
      std::max(0.0f, available - (3.0f * style.ItemSpacing.x + GlyphButtonWidth(icons::kNewFolder) +
                                  GlyphButtonWidth(icons::kThumbnails) + GlyphButtonWidth(icons::kList) +
                                  kToolButtonGap + search_width));
  // A fixed start keeps the buttons on the right in place, however much of its width the location
  // area fills.
  const float right_start = ImGui::GetCursorPosX() + crumb_width + style.ItemSpacing.x;
  if (editing_location_) {
    DrawLocationField(crumb_width);
  } else {
    DrawBreadcrumbs(crumb_width);
  }
  ImGui::SameLine(right_start);
  if (ToolButton(icons::kThumbnails, "Thumbnails", true, view_mode_ == ViewMode::kThumbnails)) {
    view_mode_ = ViewMode::kThumbnails;
  }
  ImGui::SameLine(0, kToolButtonGap);
  if (ToolButton(icons::kList, "List", true, view_mode_ == ViewMode::kList)) view_mode_ = ViewMode::kList;
  ImGui::SameLine();
  DrawNewFolder();
  ImGui::SameLine();
  DrawSearchField(search_width);
}

void ImFileBrowser::DrawLocationField(float width) {
  ImGui::SetNextItemWidth(width);
  if (std::exchange(focus_location_, false)) ImGui::SetKeyboardFocusHere();
  const bool entered =
      ImGui::InputTextWithHint("##Location", "Type a folder or file location", location_.data(), location_.size(),
                               ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_AutoSelectAll);
  if (!entered) {
    // Leaving the field without Enter drops the typed text and brings the breadcrumbs back.
    if (ImGui::IsItemDeactivated()) editing_location_ = false;
    return;
  }
  editing_location_ = false;
  const std::string_view text = location_.data();
  const std::filesystem::path typed = PathFromText(text);
  if (IsExistingDirectory(typed)) {
    SetCurrentFolder(typed);
  } else if (IsExistingDirectory(typed.parent_path()) && !text.ends_with('/')) {
    // A path that is not a folder is split when its parent exists: /tmp/new.txt opens /tmp and
    // puts "new.txt" in the name field, whether or not that file exists. A trailing slash asks for
    // a folder, so then nothing happens.
    SetCurrentFolder(typed.parent_path());
    SetFileName(PathText(typed.filename()));
  }
}

void ImFileBrowser::DrawBreadcrumbs(float width) {
  const std::vector<Crumb> crumbs = BuildCrumbs(GetCurrentFolder(), places_);
  const size_t hidden = HiddenCrumbs(crumbs, width);
  if (!ImGui::BeginChild(
          "##Breadcrumbs", {width, ImGui::GetFrameHeight()}, false,
          ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoBackground)) {
    // ImGui requires EndChild even when BeginChild returns false.
    ImGui::EndChild();
    return;
  }
  // Clicks are only noted here and acted on after the child window and the style colours are
  // closed. The pointers refer to the local crumbs, which live until the function returns.
  const std::filesystem::path* to_open = nullptr;
  const std::filesystem::path* to_edit = nullptr;
  ImGui::PushStyleColor(ImGuiCol_Button, theme::GetColorVec4(theme::Role::kControl, 0.0f));
  if (hidden > 0) {
    // The ellipsis opens the deepest hidden folder, the parent of the first crumb shown.
    if (ImGui::Button(kEllipsis)) to_open = &crumbs[hidden - 1].folder;
    CrumbSeparator();
  }
  for (size_t index = hidden; index < crumbs.size(); ++index) {
    const bool last = index + 1 == crumbs.size();
    if (index > hidden) CrumbSeparator();
    ImGui::PushID(static_cast<int>(index));
    if (last) ImGui::PushStyleColor(ImGuiCol_Button, theme::GetColorVec4(theme::Role::kControl));
    // The last crumb is the current folder, so clicking it edits the location instead of opening
    // it again. A right click edits the path of whichever crumb it hits.
    if (ImGui::Button(crumbs[index].label.c_str())) (last ? to_edit : to_open) = &crumbs[index].folder;
    if (ImGui::IsItemClicked(ImGuiMouseButton_Right)) to_edit = &crumbs[index].folder;
    if (last) ImGui::PopStyleColor();
    ImGui::PopID();
  }
  ImGui::PopStyleColor();
  ImGui::EndChild();
  // After EndChild the last item is the child window, so the tooltip belongs to the whole
  // breadcrumb area.
  DelayedTooltip("Click the current folder or press Ctrl+L to type a location");
  if (to_open != nullptr) {
    SetCurrentFolder(*to_open);
  } else if (to_edit != nullptr) {
    StartLocationEditing(*to_edit);
  }
}

void ImFileBrowser::DrawNewFolder() {
  if (ToolButton(icons::kNewFolder, "New folder", true, false)) {
    // Cleared on opening, so that an earlier name or error does not reappear.
    new_folder_name_.clear();
    new_folder_message_.clear();
    ImGui::OpenPopup("##NewFolder");
  }
  if (!ImGui::BeginPopup("##NewFolder")) return;
  // DrawHeader clears this flag at its start, so it holds only while the popup is being drawn.
  popup_open_ = true;
  ImGui::TextUnformatted("New folder");
  // Only on the popup's first frame; repeating it would keep pulling the focus back from the
  // Create button.
  if (ImGui::IsWindowAppearing()) ImGui::SetKeyboardFocusHere(0);
  ImGui::SetNextItemWidth(kFolderNameWidth);
  const bool entered =
      ImGui::InputTextWithHint("##FolderName", "Folder name", &new_folder_name_, ImGuiInputTextFlags_EnterReturnsTrue);
  if (!new_folder_message_.empty()) {
    ImGui::TextColored(theme::GetColorVec4(theme::Role::kError), "%s", new_folder_message_.c_str());
  }
  ImGui::BeginDisabled(new_folder_name_.empty());
  const bool create = ImGui::Button("Create", {kCreateButtonWidth, 0});
  ImGui::EndDisabled();
  // Enter in the field bypasses the disabled button, so the empty name is checked again.
  if ((create || entered) && !new_folder_name_.empty()) {
    if (const auto created = CreateNewFolder(GetCurrentFolder(), new_folder_name_)) {
      ImGui::CloseCurrentPopup();
      SetCurrentFolder(*created);
    } else {
      // The popup stays open with the name kept, and the message shows from the next frame, since
      // its text is drawn above.
      new_folder_message_ = created.error();
    }
  }
  if (KeyPressedOnce(ImGuiKey_Escape)) ImGui::CloseCurrentPopup();
  ImGui::EndPopup();
}

void ImFileBrowser::DrawSearchField(float width) {
  ImGui::SetNextItemWidth(width);
  if (std::exchange(focus_search_, false)) ImGui::SetKeyboardFocusHere();
  const std::string hint = std::string(icons::kSearch) + "  Search";
  // Each edit of the text lists the folder again, without waiting for Enter.
  if (ImGui::InputTextWithHint("##Search", hint.c_str(), search_.data(), search_.size())) Relist();
  if (ImGui::IsItemActive()) search_active_ = true;
}

}  // namespace gui::detail
