// The program's one in-window file dialog: a request shown as a modal file browser, ending in a result.
#include "gui/FileDialogs.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstring>

#include "files/detail/DialogMemory.h"
#include "files/detail/ImFileBrowser.h"
#include "files/detail/PathText.h"
#include "foundation/files/PathText.h"
#include "gui/FileDialogDescription.h"
#include "gui/ModalDialog.h"
#include "gui/theme/Theme.h"

namespace gui {
namespace {

// Runs one file dialog at a time, from a queued request to a result that the caller collects. Open
// stores the request, and Draw, called every frame, opens the popup, runs the browser and passes a
// confirmed path through the checks for folders, a missing extension and an existing file.
// Finishing or cancelling turns the request into a result, and a new request is refused until that
// result has been taken or everything is reset. Folder, size, view modes and bookmarks persist
// through an ImGui settings handler that points at the shared state.
constexpr char kPopupSuffix[] = "##QuarvelFilePicker";
constexpr char kReplaceTitle[] = "Replace file?##QuarvelReplaceFile";
const ImVec2 kMinimumSize = {560, 340};
const ImVec2 kDefaultSize = {800, 520};
constexpr float kPromptFontSize = 16.0f;
// A fixed wrap width gives the auto-sized prompt its final size in its first frame, so it centres there.
constexpr float kPromptTextWidth = 380.0f;

// The kinds whose missing extension comes from the filter the user selected rather than a fixed default.
bool TakesExtensionFromFilter(FileDialogKind kind) {
  using enum FileDialogKind;
  return kind == kExportImage || kind == kExportGltf || kind == kPluginSave || kind == kPluginExport;
}

// The first extension of the group with that label; none for ".*" or when no group has the label.
std::optional<std::string> FirstExtensionOf(std::string_view filter, std::string_view label) {
  // A filter without braces has no labelled groups.
  if (filter.find('{') == std::string_view::npos) return std::nullopt;
  // The label picks the group and its first extension wins: "JPEG image" in "PNG image{.png},JPEG
  // image{.jpg,.jpeg}" gives ".jpg".
  const std::vector<detail::FilterGroup> groups = detail::ParseFileFilter(filter);
  const auto group = std::ranges::find(groups, label, &detail::FilterGroup::label);
  if (group == groups.end() || group->extensions.empty() || group->extensions.front() == ".*") return std::nullopt;
  return group->extensions.front();
}

}  // namespace

// The state behind the dialog. A request is in pending while the dialog runs and becomes result
// when it ends, so the two are not set together. The settings handler keeps a raw pointer to this
// object, so it must stay at one address while registered.
struct FileDialogs::Data {
  explicit Data(TextureUploader* uploader) : browser(uploader) {}

  detail::ImFileBrowser browser;
  std::optional<FileDialogRequest> pending;
  std::optional<FileDialogResult> result;
  // The path waiting for the user's answer to the replace question.
  std::optional<std::filesystem::path> replacement;
  detail::DialogMemory memory;
  std::string default_name;
  // Set by Open and consumed by the next Draw, which is where the popup can be opened.
  bool open_requested = false;
  ImVec2 dialog_center;

  // Filters that list only images have a view mode of their own. The result is a reference into
  // memory, so assigning to it changes what is remembered.
  ViewMode& ViewModeFor(const FileDialogDescription& description) {
    return detail::FilterListsOnlyImages(description.filter) ? memory.imageView : memory.fileView;
  }

  // Needs a pending request, whose kind is copied into the result before the request is cleared.
  // No path means the user cancelled, and the remembered folder then stays as it was. Closing the
  // browser and the modal is left to the caller.
  void Finish(std::optional<std::filesystem::path> path) {
    if (path) {
      memory.directory = path->parent_path();
      ImGui::MarkIniSettingsDirty();
    }
    result = FileDialogResult{pending->kind, std::move(path)};
    pending.reset();
  }

  // Handles a confirmed path in one of three ways: a folder is entered, an existing file may raise
  // the replace question, and otherwise the dialog ends with the path. The first two keep the
  // request pending.
  void Accept(std::filesystem::path path, const FileDialogDescription& description, ModalDialog& modal) {
    if (detail::IsExistingDirectory(path)) {
      browser.SetCurrentFolder(path);
      browser.ClearFileName();
      browser.FocusFileName();
      return;
    }
    // Any extension the user typed is kept, even one outside the filter. A leading dot alone does
    // not count as one, so ".config" is treated as having none.
    if (!path.filename().has_extension()) {
      if (TakesExtensionFromFilter(pending->kind)) {
        if (auto extension = FirstExtensionOf(description.filter, browser.SelectedFilterLabel())) {
          path.replace_extension(*extension);
        }
      } else if (description.defaultExtension) {
        // The += operator appends without a separator, so "house" becomes "house.qrvl"; the /
        // operator would make a subfolder of it.
        path += *description.defaultExtension;
      }
    }
    // The check comes after the extension is added, because the completed name is the one that
    // could hit an existing file.
    if (description.confirmOverwrite && detail::Exists(path)) {
      replacement = std::move(path);
      ImGui::OpenPopup(kReplaceTitle);
      return;
    }
    browser.Close();
    modal.Close();
    Finish(std::move(path));
  }

  // True when the user chose to replace the file.
  bool DrawReplacePrompt() {
    ModalDialogOptions options;
    options.windowFlags = ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove;
    // dialog_center is refreshed by Draw before this runs, so the prompt follows the dialog when
    // it is moved or resized.
    options.center = dialog_center;
    ModalDialog prompt(kReplaceTitle, options);
    if (!prompt.IsOpen()) {
      // The prompt was dismissed without a button, which counts as keeping the file.
      replacement.reset();
      return false;
    }
    // The wrap position is measured from the window's left edge, so the cursor's offset is added
    // to get the full text width.
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + kPromptTextWidth);
    // With fewer than two fonts loaded, the current font is used instead of asking the theme for
    // the bold one.
    const bool has_bold = ImGui::GetIO().Fonts->Fonts.Size >= 2;
    ImGui::PushFont(has_bold ? theme::Font(theme::FontFace::kBold, kPromptFontSize) : ImGui::GetFont());
    ImGui::Text("\xE2\x80\x9C%s\xE2\x80\x9D already exists.", detail::PathText(replacement->filename()).c_str());
    ImGui::PopFont();
    ImGui::PushStyleColor(ImGuiCol_Text, theme::GetColorVec4(theme::Role::kTextMuted));
    ImGui::Text("Replacing it will overwrite its contents in \xE2\x80\x9C%s\xE2\x80\x9D.",
                detail::PathText(replacement->parent_path().filename()).c_str());
    ImGui::PopStyleColor();
    ImGui::PopTextWrapPos();
    ImGui::Spacing();
    const DialogChoice choice = prompt.Buttons({.accept = "Replace", .cancel = "Cancel"});
    if (choice.cancel) {
      replacement.reset();
      // The browser is still open, so the user can go straight on to type another name.
      browser.FocusFileName();
    }
    // On acceptance the path stays in replacement, and Draw takes it from there.
    return choice.accept;
  }
};

FileDialogs::FileDialogs(TextureUploader* uploader) : data_(std::make_unique<Data>(uploader)) {}

FileDialogs::~FileDialogs() {
  // The context may write its state file after the dialogs are gone; it must not reach them then.
  ImGuiContext* context = ImGui::GetCurrentContext();
  if (context == nullptr) return;
  ImVector<ImGuiSettingsHandler>& handlers = context->SettingsHandlers;
  for (ImGuiSettingsHandler* handler = handlers.begin(); handler != handlers.end(); ++handler) {
    // Handlers are matched by their data pointer, so one that has since been pointed at another
    // instance is left alone.
    if (handler->UserData != data_.get()) continue;
    handlers.erase(handler);
    return;
  }
}

// Needs a current ImGui context. Call it before the settings are loaded, because ImGui passes over
// saved sections that have no handler.
void FileDialogs::RegisterSettingsHandler() {
  ImGuiContext& context = *ImGui::GetCurrentContext();
  if (ImGuiSettingsHandler* known = ImGui::FindSettingsHandler(detail::kSettingsTypeName)) {
    // A handler of this type is already registered, so it is pointed at this instance rather than
    // adding a second one that would write the section twice.
    known->UserData = data_.get();
    return;
  }
  ImGuiSettingsHandler handler;
  handler.TypeName = detail::kSettingsTypeName;
  handler.TypeHash = ImHashStr(detail::kSettingsTypeName);
  handler.UserData = data_.get();
  // A null return makes ImGui skip the lines of that entry, so only the known entry name is read.
  handler.ReadOpenFn = [](ImGuiContext*, ImGuiSettingsHandler* self, const char* name) -> void* {
    return std::strcmp(name, detail::kSettingsEntryName) == 0 ? self->UserData : nullptr;
  };
  handler.ReadLineFn = [](ImGuiContext*, ImGuiSettingsHandler*, void* entry, const char* line) {
    Data& data = *static_cast<Data*>(entry);
    // The browser owns the bookmarks, so the line is applied to a local list that is then handed
    // back. The other remembered values are changed in place.
    std::vector<std::filesystem::path> bookmarks = data.browser.GetBookmarks();
    detail::ReadDialogMemoryLine(line, data.memory, bookmarks);
    data.browser.SetBookmarks(std::move(bookmarks));
  };
  handler.WriteAllFn = [](ImGuiContext*, ImGuiSettingsHandler* self, ImGuiTextBuffer* out) {
    const Data& data = *static_cast<const Data*>(self->UserData);
    const std::string text = detail::WriteDialogMemory(data.memory, data.browser.GetBookmarks());
    out->append(text.data(), text.data() + text.size());
  };
  context.SettingsHandlers.push_back(handler);
}

// Returns false and changes nothing while a dialog is running or an earlier result is still
// waiting to be taken.
bool FileDialogs::Open(FileDialogRequest request) {
  Data& data = *data_;
  if (data.pending || data.result) return false;
  // A folder or name that the file calls would cut at a NUL is not offered; the dialog starts as without one.
  if (!files::CheckPathText(request.directory.native())) request.directory.clear();
  if (!files::CheckPathText(request.defaultName.native())) request.defaultName.clear();
  // The name is converted before the request is moved away on the next line.
  data.default_name = detail::PathText(request.defaultName);
  data.pending = std::move(request);
  data.open_requested = true;
  return true;
}

void FileDialogs::Draw() {
  Data& data = *data_;
  if (!data.pending) return;
  // This is a separate value, so it stays usable below after Finish has cleared the pending
  // request.
  const FileDialogDescription description = DescribeFileDialog(*data.pending);
  // The text after ## is part of the popup's ID but is not shown in the title.
  const std::string popup_id = description.title + kPopupSuffix;
  if (std::exchange(data.open_requested, false)) {
    const std::filesystem::path start =
        detail::ChooseInitialDirectory(data.pending->directory, data.memory.directory, GetPlaces());
    data.browser.Open(description.filter, {start, data.default_name}, description.confirmLabel);
    data.browser.SetViewMode(data.ViewModeFor(description));
    ImGui::OpenPopup(popup_id.c_str());
  } else if (!ImGui::IsPopupOpen(popup_id.c_str())) {
    // The popup was closed without an answer, so the request ends as cancelled. Left pending, it
    // would make Open refuse every later request.
    data.browser.Close();
    data.Finish(std::nullopt);
    return;
  }

  const ImVec2 work = ImGui::GetMainViewport()->WorkSize;
  // The minimum is capped by the work area so that it cannot exceed the maximum: in a work area of
  // 500 by 300 the minimum becomes 500 by 300.
  ImGui::SetNextWindowSizeConstraints({std::min(work.x, kMinimumSize.x), std::min(work.y, kMinimumSize.y)}, work);
  ModalDialogOptions options;
  options.windowFlags = ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse;
  // Both remembered sides must be positive; otherwise the default size is used.
  const bool sized = data.memory.width > 0 && data.memory.height > 0;
  options.size = sized ? ImVec2{data.memory.width, data.memory.height} : kDefaultSize;
  ModalDialog modal(popup_id.c_str(), options);
  if (!modal.IsOpen()) return;

  const ImVec2 size = ImGui::GetWindowSize();
  if (size.x != data.memory.width || size.y != data.memory.height) {
    data.memory.width = size.x;
    data.memory.height = size.y;
    ImGui::MarkIniSettingsDirty();
  }
  data.dialog_center = {ImGui::GetWindowPos().x + 0.5f * size.x, ImGui::GetWindowPos().y + 0.5f * size.y};
  // Must come before the browser is drawn, so that an Escape meant for the replace prompt does not
  // also cancel the dialog beneath it.
  if (data.replacement) data.browser.IgnoreEscapeOnce();
  if (data.browser.Draw()) {
    if (data.browser.IsOk()) {
      data.Accept(data.browser.GetCurrentFolder() / data.browser.TypedFileName(), description, modal);
    } else {
      data.browser.Close();
      modal.Close();
      data.Finish(std::nullopt);
    }
  }
  // Bookmarks are saved even if the dialog is then cancelled.
  if (data.browser.TakeBookmarksChanged()) ImGui::MarkIniSettingsDirty();
  if (data.pending) {
    ViewMode& remembered = data.ViewModeFor(description);
    if (data.browser.GetViewMode() != remembered) {
      remembered = data.browser.GetViewMode();
      ImGui::MarkIniSettingsDirty();
    }
  }
  // Drawn inside the still open modal, so the prompt nests in it. A question raised by Accept
  // above appears in the same frame.
  if (data.replacement && data.DrawReplacePrompt()) {
    std::filesystem::path path = std::move(*data.replacement);
    data.replacement.reset();
    data.browser.Close();
    modal.Close();
    data.Finish(std::move(path));
  }
}

bool FileDialogs::IsOpen() const {
  return data_->pending.has_value();
}

std::optional<FileDialogKind> FileDialogs::PeekResultKind() const {
  return data_->result ? std::optional(data_->result->kind) : std::nullopt;
}

// Empties the stored result, which lets Open accept the next request.
std::optional<FileDialogResult> FileDialogs::TakeResult() {
  return std::exchange(data_->result, std::nullopt);
}

// Drops the request and any waiting result, so whoever asked for the dialog receives no answer,
// not even a cancelled one.
void FileDialogs::Reset() {
  Data& data = *data_;
  data.browser.Close();
  data.pending.reset();
  data.result.reset();
  data.replacement.reset();
  data.open_requested = false;
}

}  // namespace gui
