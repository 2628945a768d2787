// The Script Editor: one JavaScript file at a time in the code editor widget, with New, Open, recent scripts, Save,
// Save As, Run (save, then run against the open model) and Run Selection (a statement or the selection to the
// console). It marks the line of its file's last run error, asks before unsaved changes are lost (also when the
// program quits) and keeps its open state, file and recent list in the interface state file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "application/actions/Action.h"
#include "application/presentation/ScriptRunPresentation.h"
#include "editor/detail/CodeEditor.h"
#include "gui/FileDialogTypes.h"
#include "gui/MenuEntry.h"
#include "scripts/detail/ScriptAvailability.h"

namespace gui {
class FileDialogs;
}

namespace gui::detail {

enum class ScriptEditorFollowUp : int32_t { kNone = 0, kNew = 1, kOpen = 2, kOpenRecent = 3, kRun = 4, kExit = 5 };

inline constexpr char kUnsavedScriptPrompt[] = "Unsaved script##QuarvelScriptEditor";

class ImScriptEditor {
 public:
  ImScriptEditor();
  ~ImScriptEditor();
  ImScriptEditor(const ImScriptEditor&) = delete;
  ImScriptEditor& operator=(const ImScriptEditor&) = delete;

  [[nodiscard]] MenuEntry GetMenuEntry();
  // `last_run` is the program's last run of a script file, whose error the editor marks in that file.
  void Draw(ScriptAvailability scripts, const application::ScriptRunPresentation& last_run, FileDialogs& dialogs,
            std::vector<application::Action>& actions);
  // Open and save results of the dialogs this editor asked for.
  void HandleFileDialogResult(const FileDialogResult& result, std::vector<application::Action>& actions);
  // The editor had the keyboard in its latest frame: the program's shortcuts wait.
  [[nodiscard]] bool IsFocused() const { return focused_; }
  // True when unsaved changes hold the quit up: the prompt opens and decides.
  bool RequestExit();
  // Installs the state file section with the current context; before the file is read.
  void RegisterSettingsHandler();

  [[nodiscard]] CodeEditor& Editor() { return editor_; }
  [[nodiscard]] bool IsOpen() const { return open_; }
  [[nodiscard]] bool IsModified() const { return modified_; }
  [[nodiscard]] const std::string& Status() const { return status_; }
  [[nodiscard]] const std::optional<std::filesystem::path>& CurrentFile() const { return current_file_; }
  [[nodiscard]] const std::vector<std::filesystem::path>& Recent() const { return recent_; }

  // The operations behind the buttons and shortcuts, each as the user starts it.
  void New(std::vector<application::Action>& actions);
  void Open(std::vector<application::Action>& actions);
  void OpenRecent(std::filesystem::path path, std::vector<application::Action>& actions);
  void Save();
  void SaveAs(ScriptEditorFollowUp then = ScriptEditorFollowUp::kNone);
  // Both do nothing unless `can_run`.
  void Run(bool can_run, std::vector<application::Action>& actions);
  void RunSelection(bool can_run, std::vector<application::Action>& actions);
  void Load(const std::filesystem::path& path);

 private:
  [[nodiscard]] bool Clean();
  // Performs the step now when clean, else asks first.
  void AfterPrompt(ScriptEditorFollowUp step, std::vector<application::Action>& actions);
  void Perform(ScriptEditorFollowUp step, std::vector<application::Action>& actions);
  bool SaveTo(const std::filesystem::path& path);
  void Reset(std::string_view text, std::optional<std::filesystem::path> path);
  void NoteEdits();
  void ShowRunError(const application::ScriptRunPresentation& run);
  void DrawToolbar(bool can_run, std::vector<application::Action>& actions);
  void HandleShortcuts(bool can_run, std::vector<application::Action>& actions);
  void DrawPrompt(std::vector<application::Action>& actions);
  void ApplyPalette();
  void AddRecent(const std::filesystem::path& path);

  CodeEditor editor_;
  bool palette_is_light_ = false;
  bool open_ = false;
  bool focus_request_ = false;
  bool focused_ = false;
  std::optional<std::filesystem::path> current_file_;
  std::vector<std::filesystem::path> recent_;
  std::optional<std::filesystem::path> pending_restore_;
  std::optional<std::filesystem::path> pending_recent_;
  uint64_t saved_revision_ = 0;
  bool modified_ = false;
  std::optional<uint64_t> discard_revision_;
  std::optional<FileDialogRequest> pending_dialog_;
  ScriptEditorFollowUp save_as_then_ = ScriptEditorFollowUp::kNone;
  ScriptEditorFollowUp prompt_then_ = ScriptEditorFollowUp::kNone;
  bool open_prompt_ = false;
  uint64_t last_run_serial_ = 0;
  std::string status_;
};

}  // namespace gui::detail
