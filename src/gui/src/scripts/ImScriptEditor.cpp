// The Script Editor window: one script file in the code editor, its file commands and runs.
#include "scripts/detail/ImScriptEditor.h"

#include <imgui.h>
#include <imgui_internal.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <system_error>
#include <utility>

#include "detail/FileNameText.h"
#include "detail/FloatingPlacement.h"
#include "detail/SettingsHandlers.h"
#include "gui/FileDialogs.h"
#include "gui/ModalDialog.h"
#include "gui/glyph/IconGlyphs.h"
#include "gui/theme/Theme.h"
#include "scripts/detail/ImScriptConsole.h"
#include "scripts/detail/ScriptEditorMemory.h"
#include "scripts/detail/ScriptFile.h"
#include "scripts/detail/ScriptScan.h"

namespace gui::detail {
namespace {

// Draws the editor window each frame and turns buttons, shortcuts and prompt answers into file
// operations or queued actions. A step that would drop edits goes through AfterPrompt, which
// either calls Perform at once or stores the step until DrawPrompt has an answer. A save that
// needs a name stores its next step too, and HandleFileDialogResult picks it up. Whether text is
// unsaved rests on comparing the editor's revision with the one sealed at the last load or save.
// Dialog requests and the remembered file wait in pending members that Draw consumes.
const std::string kEditorTitle = std::string(glyph::kFile) + "  Script Editor###Script Editor";
constexpr float kCodeFontSize = 14.0f;

// Takes 0xRRGGBB and swaps red and blue, with alpha in the top byte, the order ImGui uses by
// default. The keyword colour 0x0000A0 becomes 0xFFA00000. Alpha is rounded, so 0.22 gives 56.
uint32_t Packed(uint32_t rgb, float alpha = 1.0f) {
  const auto a = static_cast<uint32_t>(alpha * 255.0f + 0.5f);
  return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16) | (a << 24);
}

// The syntax colours of each theme, then six roles of the interface theme in place of the base colours.
CodeEditorPalette MakePalette(bool light) {
  CodeEditorPalette palette;
  const auto set = [&](CodeColour colour, uint32_t rgb) { palette.colours[static_cast<size_t>(colour)] = Packed(rgb); };
  if (light) {
    set(CodeColour::kKeyword, 0x0000A0);
    set(CodeColour::kNumber, 0x008000);
    set(CodeColour::kString, 0xA31515);
    set(CodeColour::kPunctuation, 0x303030);
    set(CodeColour::kKnownIdentifier, 0x267F99);
    set(CodeColour::kComment, 0x5F7F5F);
  } else {
    set(CodeColour::kKeyword, 0x569CD6);
    set(CodeColour::kNumber, 0xB5CEA8);
    set(CodeColour::kString, 0xCE9178);
    set(CodeColour::kPunctuation, 0xD4D4D4);
    set(CodeColour::kKnownIdentifier, 0x4EC9B0);
    set(CodeColour::kComment, 0x6A9955);
  }
  const uint32_t text = theme::GetColor(theme::Role::kText);
  set(CodeColour::kDefault, text);
  set(CodeColour::kIdentifier, text);
  palette.background = Packed(theme::GetColor(theme::Role::kWindow));
  palette.text = Packed(text);
  palette.cursor = Packed(theme::GetColor(theme::Role::kAccent));
  palette.selection = Packed(theme::GetColor(theme::Role::kAccent), 0.22f);
  palette.line_number = Packed(theme::GetColor(theme::Role::kTextMuted), 0.6f);
  palette.current_line_number = Packed(text);
  palette.current_line = Packed(text, 0.05f);
  palette.bracket = Packed(theme::GetColor(theme::Role::kAccent), 0.35f);
  palette.find_match = Packed(theme::GetColor(theme::Role::kWarning), 0.3f);
  palette.error_number = Packed(theme::GetColor(theme::Role::kError));
  palette.error_line = Packed(theme::GetColor(theme::Role::kError), 0.18f);
  return palette;
}

LineSource LinesOf(const CodeText& text) {
  return {.count = text.LineCount(), .line = [&text](int32_t n) -> std::string_view { return text.Line(n).text; }};
}

}  // namespace

ImScriptEditor::ImScriptEditor() : palette_is_light_(theme::IsLight()) {
  // The revision is sealed right after construction so that the empty text counts as saved and New
  // or quitting does not ask at once.
  editor_.SetPalette(MakePalette(palette_is_light_));
  saved_revision_ = editor_.SealRevision();
}

ImScriptEditor::~ImScriptEditor() {
  // The installed callbacks capture this, so they must go before the members they read.
  RemoveSettingsHandler(this);
}

MenuEntry ImScriptEditor::GetMenuEntry() {
  return MakeCheckedMenuEntry(kEditorTitle, open_, true, [this] {
    open_ = !open_;
    // Opening from the menu also asks for the caret in the code; closing cancels any such request.
    focus_request_ = open_;
    ImGui::MarkIniSettingsDirty();
  });
}

void ImScriptEditor::RegisterSettingsHandler() {
  InstallSettingsHandler(
      kScriptEditorSection, this,
      [this](std::string_view line) {
        // The handler gets one line at a time, so each call starts from the present state and
        // changes just what its line names. Recent entries thus pile up in file order.
        ScriptEditorMemory memory{.open = open_, .recent = recent_};
        ReadScriptEditorLine(line, memory);
        open_ = memory.open;
        // The file is only noted here. Draw loads it later, once the scripting runtime is there.
        if (memory.file) pending_restore_ = memory.file;
        recent_ = std::move(memory.recent);
      },
      [this] { return WriteScriptEditorMemory({.open = open_, .file = current_file_, .recent = recent_}); });
}

bool ImScriptEditor::Clean() {
  // Stricter than it looks: text also counts as clean when the user chose to discard exactly this
  // revision while quitting. Another edit changes the revision, and the question is asked again.
  return !modified_ || discard_revision_ == editor_.Revision();
}

void ImScriptEditor::NoteEdits() {
  // Comparing revisions rather than setting a flag lets the text become unmodified again if the
  // editor returns to the saved revision.
  modified_ = editor_.Revision() != saved_revision_;
}

void ImScriptEditor::Reset(std::string_view text, std::optional<std::filesystem::path> path) {
  editor_.SetText(text);
  // Sealing must follow SetText, otherwise the new text itself would count as an edit.
  saved_revision_ = editor_.SealRevision();
  modified_ = false;
  current_file_ = std::move(path);
  discard_revision_.reset();
  status_.clear();
  ImGui::MarkIniSettingsDirty();
}

void ImScriptEditor::AddRecent(const std::filesystem::path& path) {
  AddRecentScript(recent_, path);
  ImGui::MarkIniSettingsDirty();
}

// Reads the file before touching the editor, so a failure leaves the present text and file as they
// were. The unreadable path leaves the recent list, and the reason shows in the status line.
void ImScriptEditor::Load(const std::filesystem::path& path) {
  std::expected<std::string, ScriptReadError> text = ReadScriptFile(path);
  if (!text) {
    status_ = DescribeScriptReadError(text.error(), path);
    // This compares paths as written, without asking the file system. The argument must not refer
    // to an element of recent_, as erasing shifts the elements.
    std::erase(recent_, path);
    ImGui::MarkIniSettingsDirty();
    return;
  }
  Reset(*text, path);
  AddRecent(path);
  focus_request_ = true;
}

// Changes the current file and the saved revision only after the write succeeded. On failure the
// text stays modified, and callers use the false result to drop the step that was to follow.
bool ImScriptEditor::SaveTo(const std::filesystem::path& path) {
  const std::string text = editor_.GetText();
  if (!WriteScriptFile(path, text)) {
    status_ = "Could not save " + FileNameText(path) + ".";
    return false;
  }
  current_file_ = path;
  saved_revision_ = editor_.SealRevision();
  modified_ = false;
  discard_revision_.reset();
  status_.clear();
  AddRecent(path);
  return true;
}

// Carries out a step whose unsaved text has already been dealt with. It asks nothing itself, so
// callers must check Clean, save, or have the user's answer first.
void ImScriptEditor::Perform(ScriptEditorFollowUp step, std::vector<application::Action>& actions) {
  switch (step) {
    case ScriptEditorFollowUp::kNone:
      break;
    case ScriptEditorFollowUp::kNew:
      Reset({}, std::nullopt);
      break;
    case ScriptEditorFollowUp::kOpen:
      // The dialog is only requested here; Draw hands the request over, and the chosen path
      // returns through HandleFileDialogResult.
      pending_dialog_ = FileDialogRequest{.kind = FileDialogKind::kOpenScript,
                                          .directory = current_file_ ? current_file_->parent_path() : ""};
      break;
    case ScriptEditorFollowUp::kOpenRecent:
      // Taking the path out of the member first means one request loads one file at most.
      if (auto path = std::exchange(pending_recent_, std::nullopt)) Load(*path);
      break;
    case ScriptEditorFollowUp::kRun:
      if (!current_file_) break;
      // Marks of the previous run go before the new run is queued, so old errors do not linger
      // beside its result.
      editor_.ClearErrorMarks();
      status_.clear();
      actions.emplace_back(application::RunScriptFileAction{.path = *current_file_});
      break;
    case ScriptEditorFollowUp::kExit:
      actions.emplace_back(application::ExitAction{});
      break;
  }
}

void ImScriptEditor::AfterPrompt(ScriptEditorFollowUp step, std::vector<application::Action>& actions) {
  if (Clean()) return Perform(step, actions);
  // The step outlives this call: DrawPrompt opens the popup when it next runs and performs the
  // step after Save or Don't Save. Cancel drops it.
  prompt_then_ = step;
  open_prompt_ = true;
}

void ImScriptEditor::New(std::vector<application::Action>& actions) {
  AfterPrompt(ScriptEditorFollowUp::kNew, actions);
}

void ImScriptEditor::Open(std::vector<application::Action>& actions) {
  AfterPrompt(ScriptEditorFollowUp::kOpen, actions);
}

void ImScriptEditor::OpenRecent(std::filesystem::path path, std::vector<application::Action>& actions) {
  // The path has to be stored first, because AfterPrompt performs the step immediately when the
  // text is clean.
  pending_recent_ = std::move(path);
  AfterPrompt(ScriptEditorFollowUp::kOpenRecent, actions);
}

void ImScriptEditor::Save() {
  if (!current_file_) return SaveAs();
  // Unmodified text is not written again, so the file on disk stays untouched.
  if (modified_) SaveTo(*current_file_);
}

void ImScriptEditor::SaveAs(ScriptEditorFollowUp then) {
  // Overwrites any earlier follow-up, so a plain Save As cannot set off a run left from a previous
  // request.
  save_as_then_ = then;
  pending_dialog_ = FileDialogRequest{.kind = FileDialogKind::kSaveScript,
                                      .directory = current_file_ ? current_file_->parent_path() : "",
                                      .defaultName = current_file_ ? current_file_->filename() : "untitled.js"};
}

void ImScriptEditor::Run(bool can_run, std::vector<application::Action>& actions) {
  if (!can_run) return;
  // A run starts from a file, so untitled text first gets a name. The run then follows from
  // HandleFileDialogResult once the save succeeds.
  if (!current_file_) return SaveAs(ScriptEditorFollowUp::kRun);
  // A failed save stops the run; otherwise the older text on disk would be run.
  if (!modified_ || SaveTo(*current_file_)) Perform(ScriptEditorFollowUp::kRun, actions);
}

void ImScriptEditor::RunSelection(bool can_run, std::vector<application::Action>& actions) {
  if (!can_run) return;
  const CodeText& text = editor_.Text();
  const RunSelectionChoice choice =
      ChooseRunSelection(LinesOf(text), editor_.Cursor(), editor_.Selection(),
                         [&text](TextPosition from, TextPosition to) { return text.Get(from, to); });
  if (!choice.text.empty()) actions.emplace_back(application::RunInConsoleAction{.text = choice.text});
  // Moving the cursor past what was run lets repeated Shift+Enter step through a script. With no
  // line left to resume at, the cursor stays.
  if (choice.resume_line) editor_.SetCursor({*choice.resume_line, 0});
}

void ImScriptEditor::HandleFileDialogResult(const FileDialogResult& result, std::vector<application::Action>& actions) {
  // Cleared before the path is checked, so a cancelled dialog also cancels the run or quit that
  // waited for it.
  const ScriptEditorFollowUp then = std::exchange(save_as_then_, ScriptEditorFollowUp::kNone);
  if (!result.path) return;
  if (result.kind == FileDialogKind::kSaveScript) {
    if (SaveTo(*result.path)) Perform(then, actions);
  } else if (result.kind == FileDialogKind::kOpenScript) {
    Load(*result.path);
  }
}

bool ImScriptEditor::RequestExit() {
  // False lets the quit go ahead. Otherwise the prompt takes over, and saving or discarding there
  // queues an ExitAction.
  if (Clean()) return false;
  prompt_then_ = ScriptEditorFollowUp::kExit;
  open_prompt_ = true;
  return true;
}

void ImScriptEditor::ApplyPalette() {
  // Rebuilds the palette only when the theme flips between light and dark.
  if (theme::IsLight() == palette_is_light_) return;
  palette_is_light_ = theme::IsLight();
  editor_.SetPalette(MakePalette(palette_is_light_));
}

void ImScriptEditor::ShowRunError(const application::ScriptRunPresentation& run) {
  // The presentation is handed in on every frame, so the run count makes each run count once.
  // Without it, marks cleared by a new run would return and the view would keep scrolling to the
  // error.
  if (run.run_count == last_run_serial_) return;
  last_run_serial_ = run.run_count;
  // A run of some other file is still noted as seen, but leaves this file's marks and status
  // alone.
  if (!current_file_ || !SameScriptFile(run.path, *current_file_)) return;
  editor_.ClearErrorMarks();
  status_.clear();
  if (!run.error_line) return;
  const auto line = static_cast<int32_t>(*run.error_line);
  const int32_t marked = std::clamp(line - 1, 0, editor_.Text().LineCount() - 1);
  editor_.SetErrorMark(marked, run.error);
  editor_.ScrollToLineMiddle(marked);
  status_ = "Line " + std::to_string(line) + ": " + run.error;
}

void ImScriptEditor::DrawToolbar(bool can_run, std::vector<application::Action>& actions) {
  const auto button = [](const char* label, const char* tooltip, bool enabled = true) {
    ImGui::BeginDisabled(!enabled);
    const bool pressed = ImGui::Button(label);
    ImGui::EndDisabled();
    // Disabled items do not normally report hovering; the flag keeps the tooltip available on
    // greyed buttons.
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("%s", tooltip);
    ImGui::SameLine();
    return pressed;
  };
  if (button("New", "Ctrl+N")) New(actions);
  if (button("Open...", "Ctrl+O")) Open(actions);
  if (button("Recent", "Reopen a recently used script", !recent_.empty())) {
    ImGui::OpenPopup("Recent scripts##QuarvelScriptEditor");
  }
  if (button("Save", "Ctrl+S")) Save();
  if (button("Save As...", "Ctrl+Shift+S")) SaveAs();
  if (button("Run", "F5: save and run in the open model", can_run)) Run(can_run, actions);
  if (button("Run Selection", "Shift+Enter: run the selection, or the current line, in the console", can_run)) {
    RunSelection(can_run, actions);
  }
  const std::string name = (current_file_ ? FileNameText(*current_file_) : "Untitled") + (modified_ ? " *" : "");
  ImGui::AlignTextToFramePadding();
  ImGui::PushStyleColor(ImGuiCol_Text, theme::GetColorVec4(theme::Role::kTextMuted));
  ImGui::TextUnformatted(name.c_str());
  ImGui::PopStyleColor();
  if (ImGui::BeginPopup("Recent scripts##QuarvelScriptEditor")) {
    std::optional<std::filesystem::path> picked;
    for (const std::filesystem::path& path : recent_) {
      // ImGui expects UTF-8, which u8string gives on every platform.
      const std::u8string label = path.u8string();
      if (ImGui::MenuItem(reinterpret_cast<const char*>(label.c_str()))) picked = path;
    }
    ImGui::Separator();
    if (ImGui::MenuItem("Clear Recent")) {
      recent_.clear();
      ImGui::MarkIniSettingsDirty();
    }
    ImGui::EndPopup();
    // The choice waits until the loop is over, because loading reorders recent_ while the loop
    // would still be walking it.
    if (picked) OpenRecent(*picked, actions);
  }
}

void ImScriptEditor::HandleShortcuts(bool can_run, std::vector<application::Action>& actions) {
  const ImGuiIO& io = ImGui::GetIO();
  // Excluding Alt keeps AltGr, which Windows reports as Ctrl+Alt, from setting off commands while
  // a character is typed.
  const bool ctrl = io.KeyCtrl && !io.KeyAlt;
  const bool shift = io.KeyShift;
  // Key repeat is off, so holding F5 or Ctrl+S acts once.
  const auto pressed = [](int key) { return ImGui::IsKeyPressed(key, false); };
  if (pressed(GLFW_KEY_F5)) {
    Run(can_run, actions);
  } else if (shift && !io.KeyCtrl && (pressed(GLFW_KEY_ENTER) || pressed(GLFW_KEY_KP_ENTER))) {
    RunSelection(can_run, actions);
  } else if (ctrl && shift && pressed(GLFW_KEY_S)) {
    SaveAs();
  } else if (ctrl && !shift && pressed(GLFW_KEY_S)) {
    Save();
  } else if (ctrl && !shift && pressed(GLFW_KEY_O)) {
    Open(actions);
  } else if (ctrl && !shift && pressed(GLFW_KEY_N)) {
    New(actions);
  }
}

void ImScriptEditor::DrawPrompt(std::vector<application::Action>& actions) {
  // OpenPopup must be called once per request; the flag is taken and cleared together.
  if (std::exchange(open_prompt_, false)) ImGui::OpenPopup(kUnsavedScriptPrompt);
  ModalDialog dialog(kUnsavedScriptPrompt, {});
  if (!dialog.IsOpen()) return;
  ImGui::Text("Save changes to %s?", current_file_ ? FileNameText(*current_file_).c_str() : "Untitled");
  ImGui::PushStyleColor(ImGuiCol_Text, theme::GetColorVec4(theme::Role::kTextMuted));
  ImGui::TextUnformatted("Your changes are lost if you don't save them.");
  ImGui::PopStyleColor();
  ImGui::Spacing();
  const DialogChoice choice =
      dialog.Buttons({.accept = "Save", .enterAccepts = true, .cancel = "Cancel", .extra = "Don't Save"});
  if (!choice.accept && !choice.cancel && !choice.extra) return;
  dialog.Close();
  // The popup is closed and the step taken out before acting, so whatever Perform or SaveAs starts
  // finds no stale prompt state.
  const ScriptEditorFollowUp then = std::exchange(prompt_then_, ScriptEditorFollowUp::kNone);
  if (choice.accept) {
    // The step travels on with the file dialog, so quitting from untitled text still quits after
    // it has been named and saved.
    if (!current_file_) return SaveAs(then);
    if (!modified_ || SaveTo(*current_file_)) Perform(then, actions);
  } else if (choice.extra) {
    // Marks this very revision as given up, so a further RequestExit during the quit finds the
    // editor clean. The other steps replace the text and need no such mark.
    if (then == ScriptEditorFollowUp::kExit) discard_revision_ = editor_.SealRevision();
    Perform(then, actions);
  }
}

void ImScriptEditor::Draw(ScriptAvailability scripts, const application::ScriptRunPresentation& last_run,
                          FileDialogs& dialogs, std::vector<application::Action>& actions) {
  // Reset first, so the early return and a closed window both release the program's shortcuts.
  focused_ = false;
  if (!scripts.runtime) return;
  ApplyPalette();
  // The request is kept until the dialogs accept it, and tried again on the next frame.
  if (pending_dialog_ && dialogs.Open(*pending_dialog_)) pending_dialog_.reset();
  if (auto restore = std::exchange(pending_restore_, std::nullopt)) {
    std::error_code error;
    // The remembered file must not replace work already begun. A missing file, a folder or a
    // symbolic link is passed over without a message.
    if (!current_file_ && !modified_ && std::filesystem::is_regular_file(*restore, error) &&
        !std::filesystem::is_symlink(*restore, error)) {
      Load(*restore);
      // Load asks for the focus, which suits a user's own choice but not a restore at startup.
      focus_request_ = false;
    }
  }
  ShowRunError(last_run);
  if (open_) {
    const bool was_open = open_;
    PlaceFloatingWindow(kEditorTitle.c_str(), {700.0f, 500.0f});
    if (ImGui::Begin(kEditorTitle.c_str(), &open_)) {
      focused_ = ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows);
      DrawToolbar(scripts.can_run, actions);
      if (focused_) {
        HandleShortcuts(scripts.can_run, actions);
        ImGui::CaptureKeyboardFromApp(true);
      }
      // The height is set aside before the editor is drawn, so the status line fits beneath it.
      const float status_height = status_.empty() ? 0.0f : ImGui::GetFrameHeightWithSpacing();
      if (std::exchange(focus_request_, false)) editor_.RequestFocus();
      const ImGuiIO& io = ImGui::GetIO();
      // Read with key repeat, so every line made by holding Enter gets its indent.
      const bool enter = focused_ && !io.KeyCtrl && !io.KeyShift &&
                         (ImGui::IsKeyPressed(GLFW_KEY_ENTER, true) || ImGui::IsKeyPressed(GLFW_KEY_KP_ENTER, true));
      ImFont* code_font = theme::Font(theme::FontFace::kCode);
      const float code_size = theme::Scaled(kCodeFontSize);
      editor_.Draw("##Code", -1.0f, ImGui::GetContentRegionAvail().y - status_height, code_font, code_size,
                   ImGuiWindowFlags_HorizontalScrollbar | ImGuiWindowFlags_NoMove);
      // The edits after the widget's own: indentation after Enter, dedent of a typed closing bracket.
      const TextPosition cursor = editor_.Cursor();
      // Column 0 of a later line is where the caret stands just after Enter split a line. The
      // check runs after the widget has applied its own input.
      if (enter && editor_.Focused() && !editor_.HasSelection() && cursor.column == 0 && cursor.line > 0) {
        const std::string indent = NewLineIndent(LinesOf(editor_.Text()), cursor.line);
        if (!indent.empty()) editor_.InsertAt(cursor, indent, true);
      } else if (editor_.TypedThisFrame().find_first_of(")]}") != std::string::npos && !editor_.HasSelection() &&
                 DedentsTypedBracket(editor_.Text().Line(cursor.line).text, cursor.column)) {
        // Removes one two-space step and moves the caret with it: a bracket typed after four
        // spaces leaves the caret at column 3 instead of 5.
        editor_.DeleteRange({cursor.line, 0}, {cursor.line, 2}, true);
        editor_.SetCursor({cursor.line, cursor.column - 2});
      }
      NoteEdits();
      if (!status_.empty()) {
        ImGui::AlignTextToFramePadding();
        ImGui::PushStyleColor(ImGuiCol_Text, theme::GetColorVec4(theme::Role::kError));
        ImGui::TextUnformatted(status_.c_str());
        ImGui::PopStyleColor();
      }
    }
    // ImGui requires End even when Begin returned false for a collapsed window.
    ImGui::End();
    if (open_ != was_open) ImGui::MarkIniSettingsDirty();
  }
  // Repeated outside the window, so the prompt works from the present state even when the editor
  // is closed or collapsed.
  NoteEdits();
  DrawPrompt(actions);
}

}  // namespace gui::detail
