// What the program asks of the interface between frames: opening its windows, prompts and file dialogs, taking their
// results, and setting the window cursor.
#include <utility>

#include "detail/GuiData.h"

namespace gui {

void Gui::OpenInterfaceWindow(MenuRequest request) {
  data_->HandleMenuRequest(request);
}

void Gui::OfferWelcome() {
  if (data_->welcome.ShowOnStartup()) data_->welcome.Open(true);
}

void Gui::OfferFeedbackScreenshot(std::expected<image::ImageBitmap, std::string> capture,
                                  std::filesystem::path document) {
  data_->feedback.Open(std::move(capture), std::move(document));
}

void Gui::ShowRecoveryEntries(std::vector<recovery::RecoveryListItem> entries) {
  data_->recovery.Offer(std::move(entries));
}

bool Gui::OpenFileDialog(FileDialogRequest request) {
  return data_->file_dialogs.Open(std::move(request));
}

std::optional<FileDialogResult> Gui::TakeFileDialogResult() {
  return data_->file_dialogs.TakeResult();
}

void Gui::SetMaterialLibrary(application::MaterialLibrary* library) {
  data_->materials.SetLibrary(library);
}

void Gui::ShowImportOptions(std::filesystem::path path, application::ImportFormat format) {
  data_->dialogs.import_options.Open(std::move(path), std::move(format));
}

bool Gui::InterceptQuit() {
  return data_->script_editor.RequestExit();
}

const std::string& Gui::StatusNotice() const {
  // HandleEvent clears this notice at the next key or mouse press made while the Welcome screen is
  // closed.
  return data_->welcome.LinkNotice();
}

std::optional<application::ViewportRect> Gui::ViewportRect() const {
  return data_->viewport_rect;
}

// Picks the cursor for the current state, resolves it to a custom handle or a standard shape, and
// calls the platform only when that differs from the cursor set last.
void Gui::ApplyCursor(const std::optional<application::ViewportCursor>& cursor) {
  Data& data = *data_;
  if (data.context == nullptr) return;
  // GetMouseCursor below reads the current context, so this one has to be selected first.
  ImGui::SetCurrentContext(data.context);
  const detail::WindowCursor wanted = data.tool_images.Resolve(
      detail::ChooseCursor(data.loading, data.context->IO.WantCaptureMouse, ImGui::GetMouseCursor(), cursor));
  // An empty applied_cursor equals no cursor, so the first call, and the first after Shutdown has
  // reset it, sets the cursor even if it is the standard one.
  if (data.applied_cursor == wanted) return;
  data.applied_cursor = wanted;
  if (wanted.custom != 0) {
    platform::SetCustomCursor(wanted.custom);
  } else {
    platform::SetStandardCursor(wanted.standard);
  }
}

// Zero stands both for a standard cursor and for none applied yet.
uint32_t Gui::AppliedCustomCursor() const {
  return data_->applied_cursor ? data_->applied_cursor->custom : 0;
}

}  // namespace gui
