/*
 * Sends application actions through ApplyAction and checks what they leave behind: the preferences
 * file in the scratch folder, the dialogs, themes and quit requests noted by the fixture's
 * services, and the session's errors. An action has done its work when ApplyAction returns, so
 * each test looks at the results right after the call. Most tests use the fixture's own context.
 * Those that need another preferences store or another session build a second HostContext around
 * it and borrow the remaining parts from the fixture.
 */
#include <fstream>
#include <sstream>

#include "HostFixture.h"
#include "app/ActionApplication.h"
#include "services/preferences/Preferences.h"

namespace app::host_test {
namespace {

class ActionApplicationTest : public HostTest {
 protected:
  void Apply(const application::Action& action) { ApplyAction(context_, action); }
  // Loads the file anew on each call, so a test sees what has reached the disk and not what the
  // store keeps in memory.
  preferences::UserPreferences Stored() { return preferences::LoadPreferences(folder_ / "preferences.json"); }
};

// Each edit touches a different setting and the file is loaded only once, at the end: an edit that
// wrote nothing but its own setting would lose the ones before it.
TEST_F(ActionApplicationTest, PreferenceEditsKeepWhatTheFileHolds) {
  Apply(application::SetFeedbackEmailAction{"someone@example.org"});
  Apply(application::SetCustomShortcutsAction{{{"view.top", "Ctrl+T"}}});
  Apply(application::SetEnvironmentAction{.mode = 1, .backdrop = {1, 2, 3}, .shading = 1});
  Apply(application::SetInterfaceThemeAction{theme::ThemeMode::kLight});

  const preferences::UserPreferences stored = Stored();
  EXPECT_EQ(stored.feedbackEmail, "someone@example.org");
  EXPECT_EQ(stored.shortcuts, (std::map<std::string, std::string>{{"view.top", "Ctrl+T"}}));
  ASSERT_TRUE(stored.environment);
  // Mode 1 is stored as the sky and shading 1 as pbr. The colour of the action is kept as the
  // studio colour even though the sky is the chosen backdrop.
  EXPECT_EQ(stored.environment->backdrop, preferences::Backdrop::kSky);
  EXPECT_EQ(stored.environment->studioColor, (std::array<uint8_t, 3>{1, 2, 3}));
  EXPECT_TRUE(stored.environment->pbr);
  EXPECT_EQ(stored.theme, theme::ThemeMode::kLight);
}

// A theme and a key from a newer build, which this one cannot read, stay in the file when another setting changes.
TEST_F(ActionApplicationTest, APreferenceEditKeepsWhatThisBuildCannotRead) {
  const std::string newer = R"({"fromNewerVersion": [1], "theme": "sepia"})";
  // The temporary stream closes at the end of this statement, so the text is in the file before
  // the action is applied.
  std::ofstream(folder_ / "preferences.json") << newer;
  Apply(application::SetShowWelcomeAction{false});
  std::ifstream file(folder_ / "preferences.json");
  // The braces matter: with parentheses this line would declare a function instead of a string.
  const std::string written{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  // Compares the text itself, since loaded preferences could not show the parts this build does
  // not understand. The new key lands between the two old ones because keys are written in
  // alphabetical order.
  EXPECT_EQ(written,
            "{\n  \"fromNewerVersion\": [\n    1\n  ],\n  \"showWelcome\": false,\n  \"theme\": \"sepia\"\n}\n");
}

TEST_F(ActionApplicationTest, ThePreferenceIsWrittenBeforeTheQuitRequestOfTheSameFrame) {
  std::optional<bool> stored_at_quit;
  // Loads the file at the very moment of the quit request. The optional stays empty if that
  // request never comes, so the last check fails in that case too.
  services_.on_quit_request = [&] { stored_at_quit = Stored().showWelcome; };
  Apply(application::SetShowWelcomeAction{false});
  Apply(application::ExitAction{});
  EXPECT_EQ(services_.quit_requests, 1);
  EXPECT_EQ(stored_at_quit, std::optional<bool>(false));
}

TEST_F(ActionApplicationTest, OnlyTheSystemThemeAsksTheDesktopAndItAnswersDark) {
  Apply(application::SetInterfaceThemeAction{theme::ThemeMode::kDark});
  Apply(application::SetInterfaceThemeAction{theme::ThemeMode::kLight});
  EXPECT_TRUE(services_.system_themes.empty());
  Apply(application::SetInterfaceThemeAction{theme::ThemeMode::kSystem});
  EXPECT_EQ(services_.system_themes, std::vector<bool>{false});
  // The file keeps the choice of following the system, not the theme that choice led to.
  EXPECT_EQ(Stored().theme, theme::ThemeMode::kSystem);
}

TEST_F(ActionApplicationTest, NewModelUnitsAreStoredOnlyWhenTheSessionTookThemAndNeverComeBack) {
  units::UnitSettings units;
  units.decimals = 5;
  Apply(application::SetNewModelUnitsAction{units});
  EXPECT_EQ(Stored().newModelUnits, units);
  EXPECT_FALSE(preferences_.PollNewModelUnits()) << "the program's own change is no outside change";

  application::session_test::FakePresenter presenter;
  // The second context has a session and a recorder of its own but shares the preferences store,
  // so a wrongly stored value would show up in the same file.
  application::DocumentSession stopped(presenter);
  AnimationRecorder stopped_recorder(stopped);
  HostContext stopped_context{stopped, save_workflow_, preferences_, state_, services_, stopped_recorder};
  units::UnitSettings refused = units;
  // Must differ from the 5 decimals stored above, or a write of the refused units would go
  // unnoticed.
  refused.decimals = 2;
  ApplyAction(stopped_context, application::SetNewModelUnitsAction{refused});
  EXPECT_EQ(Stored().newModelUnits, units);
  EXPECT_FALSE(preferences_.PollNewModelUnits());
}

TEST_F(ActionApplicationTest, UnitsAnotherWindowStoredArriveOnce) {
  units::UnitSettings units;
  units.decimals = 4;
  // Writes past preferences_, as another window would, so the store can learn of the change only
  // by polling. The first poll hands it out and the second finds nothing new.
  ASSERT_TRUE(preferences::SavePreference(folder_ / "preferences.json", {.newModelUnits = units},
                                          preferences::Setting::kNewModelUnits));
  EXPECT_EQ(preferences_.PollNewModelUnits(), units);
  EXPECT_FALSE(preferences_.PollNewModelUnits());
}

TEST_F(ActionApplicationTest, WithoutADataFolderPreferenceEditsTouchNothingAndSayNothing) {
  // The store has an empty path, and its error callback reports to the session, so an error count
  // of 0 proves that the callback was not called.
  PreferencesStore nowhere({}, [this](std::string message) { session_.ReportError(std::move(message)); });
  HostContext context{session_, save_workflow_, nowhere, state_, services_, recorder_};
  ApplyAction(context, application::SetShowWelcomeAction{false});
  ApplyAction(context, application::SetFeedbackEmailAction{"a@b.c"});
  EXPECT_TRUE(std::filesystem::is_empty(folder_));
  EXPECT_EQ(session_.GetErrorCount(), 0u);
}

TEST_F(ActionApplicationTest, AFailedPreferenceWriteIsReportedOncePerRun) {
  // The folder "missing" is never created, so each write fails. The second edit fails like the
  // first, yet the error count stays at 1.
  PreferencesStore unwritable(folder_ / "missing" / "preferences.json",
                              [this](std::string message) { session_.ReportError(std::move(message)); });
  HostContext context{session_, save_workflow_, unwritable, state_, services_, recorder_};
  ApplyAction(context, application::SetShowWelcomeAction{false});
  EXPECT_EQ(session_.GetErrorCount(), 1u);
  EXPECT_TRUE(LastError().starts_with("Preferences were not saved: ")) << LastError();
  ApplyAction(context, application::SetShowWelcomeAction{true});
  EXPECT_EQ(session_.GetErrorCount(), 1u);
}

TEST_F(ActionApplicationTest, ImportAsksForAFileOfEveryImportableFormat) {
  state_.last_folder = "/models";
  Apply(application::RequestImportAction{});
  ASSERT_EQ(services_.dialogs.size(), 1u);
  const gui::FileDialogRequest& dialog = services_.dialogs[0];
  EXPECT_EQ(dialog.kind, gui::FileDialogKind::kImportModel);
  EXPECT_EQ(dialog.title, "Import model");
  EXPECT_EQ(dialog.directory, "/models");
  // The first group joins the nine extensions of the eight formats that follow, glTF having two. A
  // new format therefore has to appear twice in this text.
  EXPECT_EQ(dialog.filter,
            "Models{.skp,.stl,.obj,.ply,.3ds,.gltf,.glb,.fbx,.dae},SketchUp{.skp},STL{.stl},OBJ{.obj},PLY{.ply},"
            "3DS{.3ds},glTF{.gltf,.glb},FBX{.fbx},COLLADA{.dae}");
  EXPECT_EQ(LastError(), "");
}

TEST_F(ActionApplicationTest, ImageExportChecksTheSizeBeforeAskingForAFile) {
  struct Case {
    uint32_t width;
    uint32_t height;
    bool accepted;
  };
  // Both limits are themselves accepted, and one side out of range is enough to refuse the size,
  // as 8193x1 and 0x100 show.
  for (const Case& c : {Case{8192, 8192, true}, Case{1, 1, true}, Case{8193, 1, false}, Case{0, 100, false}}) {
    // Services and state outlive a pass of the loop; without the reset, the dialog of an accepted
    // size would still be counted for the next case.
    services_.dialogs.clear();
    state_.pending_image_export.reset();
    Apply(application::ExportImageAction{.width = c.width, .height = c.height});
    EXPECT_EQ(services_.dialogs.size(), c.accepted ? 1u : 0u) << c.width << "x" << c.height;
    EXPECT_EQ(state_.pending_image_export.has_value(), c.accepted);
    if (!c.accepted) {
      EXPECT_EQ(LastError(), "Image sizes must be between 1 and 8192 pixels.");
    }
  }
}

TEST_F(ActionApplicationTest, DialogsStartInTheLastFolderWithTheDocumentsName) {
  state_.last_folder = folder_;
  // Format 1 is what gives the default name its .jpg ending.
  Apply(application::ExportImageAction{.width = 10, .height = 10, .format = 1});
  Apply(application::RequestOpenAction{});
  Apply(application::RequestSaveAction{.save_as = true});
  ASSERT_EQ(services_.dialogs.size(), 3u);
  EXPECT_EQ(services_.dialogs[0].kind, gui::FileDialogKind::kExportImage);
  EXPECT_EQ(services_.dialogs[0].defaultName, "Untitled.jpg");
  EXPECT_EQ(services_.dialogs[1].kind, gui::FileDialogKind::kOpenModel);
  EXPECT_TRUE(services_.dialogs[1].defaultName.empty());
  EXPECT_EQ(services_.dialogs[2].kind, gui::FileDialogKind::kSaveProject);
  for (const auto& dialog : services_.dialogs) EXPECT_EQ(dialog.directory, folder_);
}

}  // namespace
}  // namespace app::host_test
