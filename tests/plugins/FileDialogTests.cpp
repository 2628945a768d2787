// File dialogs a plugin asks for, and the grants on the files the user chose in them.
#include <gtest/gtest.h>

#include <string>

#include "HostFixture.h"

namespace plugins::testing {
namespace {

// Each command asks for a dialog and keeps what the answer gives in `globalThis.file`, or the error's message.
constexpr std::string_view kAsker = R"(
export function activate(context) {
  const keep = (promise) => promise.then((file) => { globalThis.file = file; },
                                         (error) => { globalThis.file = error.message; });
  context.registerCommand({ id: "open", title: "Open", run: async () => keep(context.files.open({ title: "Pick",
    filters: [{ name: "Models", extensions: [".STL", "obj"] }] })) });
  context.registerCommand({ id: "save", title: "Save", run: async () => keep(context.files.save({ name: "out.txt" })) });
  context.registerCommand({ id: "write", title: "Write", run: () => { globalThis.file.writeText("written"); } });
  context.registerCommand({ id: "read", title: "Read", run: () => context.showMessage(String(globalThis.file) + " " +
    globalThis.file.readText()) });
  context.registerCommand({ id: "nul", title: "Nul", run: () => context.files.save({ name: "a.txt\0.png" }) });
  context.registerCommand({ id: "report", title: "Report", run: () => context.showMessage(String(globalThis.file)) });
}
)";

class FileDialogTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    WritePlugin("asker", kAsker, R"({"files.dialog": true})");
    LoadFolder();
    ASSERT_TRUE(host_->SetPermissionsGranted(document_, "asker", true, Options()));
    Put(root_ / "chosen.txt", "original");
  }
  // Runs the command, takes the dialog it asked for and answers it.
  PluginFileDialog AskAndAnswer(std::string_view command, const std::optional<fs::path>& chosen) {
    EXPECT_EQ(Run("asker", command), "");
    std::optional<PluginFileDialog> dialog = host_->TakeFileDialogRequest();
    EXPECT_TRUE(dialog);
    if (!dialog) return {};
    EXPECT_TRUE(host_->MayUseFileDialogs(*dialog));
    EXPECT_TRUE(host_->CompleteFileDialog(document_, *dialog, chosen, Options()));
    return *dialog;
  }
  std::string Report() {
    EXPECT_EQ(Run("asker", "report"), "");
    const std::vector<std::string> messages = host_->TakeMessages();
    return messages.empty() ? std::string() : messages.back();
  }
};

TEST_F(FileDialogTest, ASuggestedNameHoldingANulIsRefused) {
  EXPECT_EQ(FirstLine(Run("asker", "nul")), "TypeError: A path can't contain a NUL character (U+0000)");
  EXPECT_FALSE(host_->TakeFileDialogRequest());
}

TEST_F(FileDialogTest, AnOpenDialogGrantsReadingOnly) {
  const PluginFileDialog dialog = AskAndAnswer("open", root_ / "chosen.txt");
  EXPECT_EQ(dialog.request_id, 1u);
  EXPECT_FALSE(dialog.save);
  EXPECT_EQ(dialog.title, "Pick");
  EXPECT_EQ(dialog.filters, (std::vector<FileFilter>{{"Models", {"stl", "obj"}}}));
  EXPECT_EQ(Run("asker", "read"), "");
  EXPECT_EQ(host_->TakeMessages(), std::vector<std::string>{"File(chosen.txt) original"});
  EXPECT_EQ(FirstLine(Run("asker", "write")),
            "TypeError: The user chose this file to open; ask with context.files.save to write a file");
  EXPECT_EQ(Get(root_ / "chosen.txt"), "original");
}

TEST_F(FileDialogTest, ASaveDialogGrantsWritingUntilTheGrantIsGone) {
  EXPECT_EQ(AskAndAnswer("save", root_ / "chosen.txt").suggested_name, "out.txt");
  EXPECT_EQ(Run("asker", "write"), "");
  EXPECT_EQ(Get(root_ / "chosen.txt"), "written");

  // Revoking makes every use throw; granting again makes the same handle work.
  ASSERT_TRUE(host_->SetPermissionsGranted(document_, "asker", false, Options()));
  EXPECT_TRUE(FirstLine(Run("asker", "read")).starts_with("PermissionError: Plugin asker needs the \"files.dialog\""));
  ASSERT_TRUE(host_->SetPermissionsGranted(document_, "asker", true, Options()));
  EXPECT_EQ(Run("asker", "read"), "");
  host_->TakeMessages();

  // A restart ends every grant of the earlier start, and numbering starts again.
  ASSERT_TRUE(host_->SetEnabled(document_, "asker", false, Options()));
  ASSERT_TRUE(host_->SetEnabled(document_, "asker", true, Options()));
  EXPECT_EQ(AskAndAnswer("open", root_ / "chosen.txt").request_id, 1u);
}

TEST_F(FileDialogTest, CancelledClosedAndStaleAnswersMakeNoGrant) {
  AskAndAnswer("open", std::nullopt);
  EXPECT_EQ(Report(), "null");

  // Another model was opened while the dialog was up.
  EXPECT_EQ(Run("asker", "open"), "");
  std::optional<PluginFileDialog> dialog = host_->TakeFileDialogRequest();
  ASSERT_TRUE(dialog);
  dialog->model_serial += 1;
  EXPECT_TRUE(host_->CompleteFileDialog(document_, *dialog, root_ / "chosen.txt", Options()));
  EXPECT_EQ(Report(), "The model the dialog was opened from is no longer open");

  // A request made before a restart is dropped, and so is its answer.
  EXPECT_EQ(Run("asker", "open"), "");
  ASSERT_TRUE(host_->SetEnabled(document_, "asker", false, Options()));
  ASSERT_TRUE(host_->SetEnabled(document_, "asker", true, Options()));
  EXPECT_FALSE(host_->TakeFileDialogRequest());
  EXPECT_FALSE(host_->MayUseFileDialogs(*dialog));
  EXPECT_TRUE(host_->CompleteFileDialog(document_, *dialog, root_ / "chosen.txt", Options()));
  EXPECT_EQ(Report(), "undefined");
}

TEST_F(FileDialogTest, AnswersReachOnlyThePluginAndStartThatAsked) {
  const PluginFileDialog dialog = AskAndAnswer("open", root_ / "chosen.txt");
  // The answer reaches only the plugin and start that asked.
  PluginFileDialog forged = dialog;
  forged.plugin_id = "nobody";
  EXPECT_TRUE(host_->CompleteFileDialog(document_, forged, root_ / "chosen.txt", Options()));
  forged = dialog;
  forged.generation += 1;
  EXPECT_TRUE(host_->CompleteFileDialog(document_, forged, root_ / "chosen.txt", Options()));
  EXPECT_EQ(Report(), "File(chosen.txt)");
  // Without the grant the dialog is not shown at all.
  ASSERT_TRUE(host_->SetPermissionsGranted(document_, "asker", false, Options()));
  EXPECT_TRUE(FirstLine(Run("asker", "open")).starts_with("PermissionError: "));
  EXPECT_FALSE(host_->TakeFileDialogRequest());
}

}  // namespace
}  // namespace plugins::testing
