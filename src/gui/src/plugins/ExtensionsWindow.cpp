// The Extensions window: installing, reloading and granting plugins, and the install question.
#include "detail/ExtensionsWindow.h"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "application/presentation/PresentationState.h"
#include "detail/FloatingPlacement.h"
#include "gui/ChoiceControls.h"
#include "gui/FormLayout.h"
#include "gui/ModalDialog.h"
#include "gui/OpenInBrowser.h"
#include "gui/ValueFields.h"
#include "gui/theme/Theme.h"

namespace gui::detail {
namespace {

// Draws the question asked before a plugin is installed and the window that lists, enables and
// grants plugins. ImExtensions::Draw is the entry: it handles the question first, then brings the
// URL field up to date, and goes on to the window only while that is open. Everything shown comes
// from the presentation, and every change but opening the plugins folder leaves as an action, so a
// switch shows its new state for good only when a later presentation has it. The question and the
// list take their catalog wording from CatalogStatusText.
constexpr float kPromptWidth = 440;
const ImVec2 kWindowSize{460, 520};
constexpr char kDetailsSeparator[] = " \xC2\xB7 ";

// The parts that are not empty, joined by " · ".
std::string JoinDetails(const std::vector<std::string>& parts) {
  std::string line;
  for (const std::string& part : parts) {
    if (part.empty()) continue;
    // The separator goes in only before a part that follows another: "Version 1.2", "", "Built in"
    // gives "Version 1.2 · Built in", with no stray dot at either end.
    if (!line.empty()) line += kDetailsSeparator;
    line += part;
  }
  return line;
}

// An empty text means there is nothing to say, which is how CatalogStatusText leaves out an
// unlisted plugin.
void DrawToneLine(const ToneLine& line) {
  if (!line.text.empty()) ToneText(line.text, line.tone);
}

void DrawPromptContent(const extensions::InstallPrompt& prompt, const std::string& catalog) {
  BoldText(prompt.version.empty() ? prompt.name : prompt.name + " " + prompt.version);
  if (!prompt.author.empty()) ToneText("By " + prompt.author, Tone::kMuted);
  if (!prompt.description.empty()) ToneText(prompt.description, Tone::kNormal);
  // Three cases: no value is a first install, an empty string is an installed plugin that gives no
  // version, and anything else is named.
  if (prompt.installed_version) {
    ToneText(prompt.installed_version->empty() ? "Replaces the installed plugin with the same id."
                                               : "Replaces the installed version " + *prompt.installed_version + ".",
             Tone::kMuted);
  }
  SectionSpacing();
  // Passes true so that a plugin missing from the catalog is pointed out before it is installed;
  // the list of installed plugins passes false.
  DrawToneLine(CatalogStatusText(prompt.catalog_verdict, catalog, true));
  // About the same version number with a different content, which the version line above can't
  // show.
  if (prompt.digest_changed) {
    ToneText("You installed version " + prompt.version +
                 " before, with other files. Continue only if you expected it to change.",
             Tone::kWarning);
  }
  // Having no permissions is said outright, so an empty list isn't taken for one that failed to
  // show.
  if (prompt.permissions.empty()) {
    ToneText("It needs no permissions beyond editing the model.", Tone::kMuted);
  } else {
    ToneText("Installing allows it to:", Tone::kNormal);
    for (const std::string& permission : prompt.permissions) ToneText("  \xE2\x80\xA2 " + permission, Tone::kNormal);
  }
  ToneText("SHA-256 " + prompt.digest, Tone::kMuted);
  SectionSpacing();
}

void DrawPermissions(const extensions::PluginPresentation& plugin, std::vector<application::Action>& actions) {
  if (plugin.permissions.empty()) return;
  ToneText("Permissions:", Tone::kMuted);
  // Starting from true and false lets one pass answer both questions. With one of two lines
  // granted, `all` is false and `any` is true, and both buttons appear.
  bool all = true;
  bool any = false;
  for (const extensions::PermissionLine& line : plugin.permissions) {
    all = all && line.granted;
    any = any || line.granted;
    if (line.granted) {
      ToneText("  \xE2\x9C\x93 " + line.text, Tone::kNormal);
    } else {
      ToneText("  \xE2\x9C\x97 " + line.text + " (not allowed)", Tone::kWarning);
    }
  }
  // A built-in plugin shows its permissions but offers no way to change them.
  if (plugin.built_in) return;
  // Allow and Revoke act on the plugin's whole set, not on one line, so a partly granted plugin
  // can go either way.
  if (!all && StyledButton("Allow", ButtonStyle::kNormal)) {
    actions.emplace_back(application::SetPluginPermissionsAction{.plugin_id = plugin.id, .granted = true});
  }
  // Needed only when both buttons are drawn; otherwise it would put the single one beside the last
  // permission.
  if (!all && any) ImGui::SameLine();
  if (any && StyledButton("Revoke", ButtonStyle::kNormal)) {
    actions.emplace_back(application::SetPluginPermissionsAction{.plugin_id = plugin.id, .granted = false});
  }
}

void DrawPlugin(const extensions::PluginPresentation& plugin, bool first_with_id, bool ready,
                const std::string& catalog, std::vector<application::Action>& actions) {
  ImGui::Separator();
  BoldText(plugin.name);
  // The verdict arrives as a plain number. One that matches no case adds nothing to the details,
  // and CatalogStatusText treats it as not listed.
  const auto status = static_cast<CatalogStatus>(plugin.catalog_verdict);
  const std::string details = JoinDetails({plugin.version.empty() ? "" : "Version " + plugin.version, plugin.author,
                                           plugin.built_in ? "Built in" : "",
                                           status == CatalogStatus::kReviewed    ? "Reviewed by " + catalog
                                           : status == CatalogStatus::kCommunity ? "Community, listed by " + catalog
                                                                                 : ""});
  if (!details.empty()) {
    ToneText(details, Tone::kMuted);
    // The tooltip belongs to the details text drawn just before it, so it has to stay inside this
    // test.
    if (!plugin.digest.empty()) SetItemTooltip("SHA-256 " + plugin.digest);
  }
  // Only a mismatch gets a line of its own: reviewed and community are already in the details, and
  // a plugin that isn't listed gets no remark here.
  if (status == CatalogStatus::kOtherFiles) DrawToneLine(CatalogStatusText(plugin.catalog_verdict, catalog, false));
  if (!plugin.description.empty()) ToneText(plugin.description, Tone::kNormal);
  if (!plugin.error.empty()) ToneText(plugin.error, Tone::kError);
  // A second listing of an id (a copy that could not take its place) is only shown: the controls act by id.
  if (!first_with_id) return;
  DrawPermissions(plugin, actions);
  BeginDisabledIf(!ready);
  // The switch writes to this copy, since the presentation is read-only, and the copy's new value
  // goes into the action.
  bool enabled = plugin.enabled;
  if (ToggleSwitch("Enabled", enabled)) {
    actions.emplace_back(application::SetPluginEnabledAction{.plugin_id = plugin.id, .enabled = enabled});
  }
  EndDisabledIf();
}

}  // namespace

ToneLine CatalogStatusText(int32_t status, const std::string& catalog, bool with_not_listed) {
  switch (static_cast<CatalogStatus>(status)) {
    case CatalogStatus::kReviewed:
      return {fmt::format("Reviewed: {} lists it as a version whose code was reviewed.", catalog), Tone::kNormal};
    case CatalogStatus::kCommunity:
      return {fmt::format("Community: {} lists it as published by its author, without a review.", catalog),
              Tone::kMuted};
    case CatalogStatus::kOtherFiles:
      return {fmt::format("{} lists this version with other files, so this isn't the copy it describes.", catalog),
              Tone::kError};
    case CatalogStatus::kNotListed:
    // A number this code doesn't know shares the cautious answer for unlisted plugins and never
    // reads as reviewed.
    default:
      if (!with_not_listed) return {};
      return {"Not in the plugin catalog. Install only plugins from authors you trust.", Tone::kWarning};
  }
}

void DrawInstallPrompt(const application::PresentationState& presentation, std::vector<application::Action>& actions) {
  const std::optional<extensions::InstallPrompt>& prompt = presentation.plugin_install_prompt;
  // The popup is opened by the state and not by a click. The test keeps it from being opened anew
  // each frame, and the question returns for as long as a prompt is waiting.
  if (prompt && !ImGui::IsPopupOpen(kInstallPluginTitle)) ImGui::OpenPopup(kInstallPluginTitle);
  ModalDialog dialog(kInstallPluginTitle, {.windowFlags = ImGuiWindowFlags_NoSavedSettings,
                                           .size = ImVec2{kPromptWidth, 0},
                                           .sizeCondition = ImGuiCond_Always});
  if (!dialog.IsOpen()) return;
  // The prompt can vanish while the popup is up, for instance once it has been answered, and then
  // the popup has to go too.
  if (!prompt) {
    dialog.Close();
    return;
  }
  DrawPromptContent(*prompt, presentation.plugin_catalog.host);
  const DialogChoice choice = dialog.Buttons(
      {.accept = prompt->installed_version ? "Replace" : "Install", .enterAccepts = true, .cancel = "Cancel"});
  // One action carries both answers: true installs, false turns the plugin down. Without a choice
  // nothing is sent and the question stays.
  if (choice.accept || choice.cancel) actions.emplace_back(application::ConfirmPluginInstallAction{choice.accept});
}

// The entry's callback holds `this`, so the window object must outlive the entry.
MenuEntry ImExtensions::GetMenuEntry() {
  return MenuEntry("Manage Extensions...", "", true, [this] { open = true; });
}

void ImExtensions::Draw(const application::PresentationState& presentation, std::vector<application::Action>& actions) {
  // Stays ahead of the test of `open`, because the question must appear even when the Extensions
  // window is closed.
  DrawInstallPrompt(presentation, actions);
  // A URL set elsewhere replaces what was typed and not sent.
  if (presentation.plugin_catalog.url != last_catalog_url_) {
    // The comparison is with the URL last seen, not with the buffer: comparing with the buffer
    // would undo every keystroke not yet sent.
    last_catalog_url_ = presentation.plugin_catalog.url;
    url_buffer_ = last_catalog_url_;
  }
  if (!open) return;
  PlaceFloatingWindow(kExtensionsTitle, theme::Scaled(kWindowSize));
  // Begin returns false for a collapsed window, and End is still required.
  if (!ImGui::Begin(kExtensionsTitle, &open)) {
    ImGui::End();
    return;
  }
  if (!presentation.plugins_folder.empty()) {
    DrawFolderControls(presentation, actions);
    DrawCatalog(presentation, actions);
  }
  if (presentation.plugins.empty()) ToneText("No plugins are installed.", Tone::kMuted);
  const std::string& catalog = presentation.plugin_catalog.host;
  for (size_t index = 0; index < presentation.plugins.size(); ++index) {
    const extensions::PluginPresentation& plugin = presentation.plugins[index];
    const auto earlier = presentation.plugins.begin() + static_cast<std::ptrdiff_t>(index);
    // Searches only the entries before this one and gets `earlier` back when none matches. For the
    // ids a, b, a the third search stops at the first entry, so that row gets no controls.
    const bool first_with_id =
        std::find_if(presentation.plugins.begin(), earlier,
                     [&](const extensions::PluginPresentation& other) { return other.id == plugin.id; }) == earlier;
    // The index serves as the scope because plugin ids can repeat in the list.
    ImGui::PushID(static_cast<int>(index));
    DrawPlugin(plugin, first_with_id, presentation.scripting_available, catalog, actions);
    ImGui::PopID();
  }
  ImGui::End();
}

void ImExtensions::DrawFolderControls(const application::PresentationState& presentation,
                                      std::vector<application::Action>& actions) {
  // Scripting is needed for the install button only; the folder and the reload switch work without
  // it.
  BeginDisabledIf(!presentation.scripting_available);
  if (StyledButton("Install plugin...", ButtonStyle::kPrimary)) {
    actions.emplace_back(application::RequestPluginInstallAction{});
  }
  SetItemTooltip("Choose a plugin's zip archive, or the plugin.json in its folder.");
  EndDisabledIf();
  ImGui::SameLine();
  // Opens the folder at once instead of going through an action.
  if (StyledButton("Open plugins folder", ButtonStyle::kNormal)) OpenFolder(presentation.plugins_folder);
  ToneText("Or put each plugin in a folder of its own in the plugins folder, then restart Quarvel.", Tone::kMuted);
  bool reload = presentation.plugin_reload_on_change;
  if (ToggleSwitch("Reload plugins when their files change", reload)) {
    actions.emplace_back(application::SetPluginReloadAction{.reload_on_change = reload});
  }
  ToneText("For writing plugins: an edited plugin restarts, and its state is lost.", Tone::kMuted);
}

void ImExtensions::DrawCatalog(const application::PresentationState& presentation,
                               std::vector<application::Action>& actions) {
  if (!SectionHeader("Plugin catalog", false)) return;
  ToneText("A catalog says which plugin versions were reviewed.", Tone::kMuted);
  if (BeginPropertyTable("catalog", kPropertyLabelWidth)) {
    // With enterOnly the typed text stays in url_buffer_ until Enter sends it.
    if (TextField("URL", url_buffer_, {.hint = "https://plugins.example.com/catalog.json", .enterOnly = true})) {
      actions.emplace_back(application::SetPluginCatalogAction{.url = url_buffer_});
    }
    EndPropertyTable();
  }
  if (StyledButton("Refresh", ButtonStyle::kNormal)) {
    // Sends what stands in the field, even if it is unchanged or was typed without Enter.
    actions.emplace_back(application::SetPluginCatalogAction{.url = url_buffer_});
  }
  if (!presentation.plugin_catalog.error.empty()) ToneText(presentation.plugin_catalog.error, Tone::kError);
}

}  // namespace gui::detail
