// A started document session with the App's request handling around it: a temporary data folder for the
// preferences, and an interface and window that only record what they were asked.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/AnimationRecorder.h"
#include "app/HostContext.h"
#include "app/HostServices.h"
#include "app/HostState.h"
#include "app/PreferencesStore.h"
#include "app/SaveWorkflow.h"
#include "app/SessionSaveHost.h"
#include "application/presentation/PresentationState.h"
#include "application/session/DocumentSession.h"
#include "session/SessionFixture.h"

namespace app::host_test {

// Each override appends its arguments or raises a counter, so a test drives the App's code and
// then reads these public fields. A test that makes several requests must clear a vector between
// them or count on from the earlier entries.
class FakeServices : public HostServices {
 public:
  bool OpenFileDialog(gui::FileDialogRequest request) override {
    dialogs.push_back(request);
    return dialog_opens;
  }
  void ShowImportOptions(std::filesystem::path path, application::ImportFormat format) override {
    import_options.emplace_back(std::move(path), std::move(format));
  }
  void SetSystemTheme(bool light) override { system_themes.push_back(light); }
  void RequestQuit() override {
    ++quit_requests;
    // The hook is empty unless a test sets it, and calling an empty std::function throws, hence
    // the check. It runs after the counter has gone up, so a hook that reads quit_requests sees
    // the current request included.
    if (on_quit_request) on_quit_request();
  }
  void Quit() override { ++quits; }

  // The answer OpenFileDialog gives. With false the caller is told that no dialog opened, yet the
  // request is still recorded.
  bool dialog_opens = true;
  std::vector<gui::FileDialogRequest> dialogs;
  std::vector<std::pair<std::filesystem::path, application::ImportFormat>> import_options;
  std::vector<bool> system_themes;
  int quit_requests = 0;
  int quits = 0;
  std::function<void()> on_quit_request;
};

class HostTest : public ::testing::Test {
 protected:
  // The error callback captures this and uses session_, which is declared before preferences_. The
  // session is therefore already built when the store is constructed and still alive when the
  // store is destroyed.
  HostTest()
      : folder_(MakeFolder()), preferences_(folder_ / "preferences.json", [this](std::string message) {
          session_.ReportError(std::move(message));
        }) {}

  void SetUp() override {
    ASSERT_TRUE(session_.Initialize().has_value());
    session_.Update(800, 600, 1.0f);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  static std::filesystem::path MakeFolder() {
    // Takes the running test's name, which exists because gtest constructs the fixture inside the
    // test. Clearing the folder first removes what an aborted earlier run left behind.
    auto folder = std::filesystem::temp_directory_path() /
                  ("app_host_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
  }

  // Runs frames until the running load has been installed or reported.
  void FinishLoad() {
    // The wait is bounded: 2000 frames with 2 ms of sleep each give a load at least four seconds,
    // after which the assertion below fails instead of the test hanging.
    for (int frame = 0; frame < 2000 && session_.IsBusy(); ++frame) {
      session_.Update(800, 600, 1.0f);
      if (session_.IsBusy()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_FALSE(session_.IsBusy());
  }

  std::string LastError() { return session_.BuildPresentation().last_error; }

  // Members are built in this order and destroyed in reverse. The later ones take references to
  // the earlier ones, so a new member belongs after everything it is handed.
  std::filesystem::path folder_;
  application::session_test::FakePresenter presenter_;
  application::DocumentSession session_{presenter_};
  FakeServices services_;
  HostState state_;
  PreferencesStore preferences_;
  SessionSaveHost save_host_{session_, state_, services_};
  SaveWorkflow save_workflow_{save_host_};
  AnimationRecorder recorder_{session_};
  HostContext context_{session_, save_workflow_, preferences_, state_, services_, recorder_};
};

}  // namespace app::host_test
