// The coordinator between the program's frames and the plugin host: loading, the interface's plugin actions, the
// plugins' own file dialogs, camera and tool requests, and what the interface is shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CoordinatorFixture.h"
#include "application/input/ViewportEvent.h"
#include "application/session/SessionFrame.h"
#include "loopback/LoopbackHttpServer.h"
#include "plugins/host/BuiltinPlugins.h"
#include "support/HeldFetcher.h"
#include "viewport/View.h"

namespace plugins::testing {
namespace {

using extensions::PluginDialogKind;
using extensions::PluginDialogRequest;

// Loads twice with one coordinator, then rebuilds everything over the fixture's own plugins
// folder, so the two lists of ids differ only by the installed plugin.
TEST_F(CoordinatorTest, LoadsTheBuiltInPluginsThenTheInstalledOnesOnce) {
  // The test does not make this folder itself, so the directory check below shows that loading
  // creates it, parent included.
  const fs::path folder = root_ / "fresh" / "plugins";
  MakeCoordinator(folder);
  coordinator_->Load();
  coordinator_->Load();
  EXPECT_TRUE(fs::is_directory(folder));
  // A single entry after two calls: the second Load opens no further work scope.
  EXPECT_EQ(limits_, std::vector<int64_t>{60'000});

  std::vector<std::string> expected;
  for (const BuiltinPlugin& plugin : BuiltinPlugins()) expected.emplace_back(plugin.id);
  std::vector<std::string> ids;
  const application::PresentationState state = Presentation();
  for (const extensions::PluginPresentation& plugin : state.plugins) ids.push_back(plugin.id);
  EXPECT_EQ(ids, expected);
  EXPECT_EQ(state.plugins_folder, folder.string());

  // The plugins folder of the fixture adds its plugin after the built-ins.
  coordinator_.reset();
  // The old coordinator is already gone when the host is remade, so nothing is left working with
  // the earlier host, and the plugin list is built from nothing again.
  MakeHost();
  MakeCoordinator(plugins_folder());
  coordinator_->Load();
  ids.clear();
  for (const extensions::PluginPresentation& plugin : Presentation().plugins) ids.push_back(plugin.id);
  expected.emplace_back("helper");
  EXPECT_EQ(ids, expected);
}

TEST_F(CoordinatorTest, PresentsCommandsPermissionsAndErrors) {
  // A lone brace is not complete JSON, so this manifest cannot be parsed. It has to be on disk
  // before Load, and the plugin must still be listed, with an error, while the others load
  // normally.
  Put(plugins_folder() / "broken" / "plugin.json", "{");
  coordinator_->Load();
  // Find returns a pointer into the state it is given, so the state stays in a variable for as
  // long as the pointers below are used.
  application::PresentationState state = Presentation();

  const extensions::PluginPresentation* face_area = Find(state, "face-area");
  ASSERT_NE(face_area, nullptr);
  EXPECT_TRUE(face_area->built_in);
  EXPECT_EQ(face_area->author, "Quarvel");
  ASSERT_FALSE(face_area->commands.empty());
  const extensions::PluginCommandPresentation& total = face_area->commands.front();
  EXPECT_EQ(total.title, "Total Face Area");
  EXPECT_TRUE(total.context_menu);
  EXPECT_TRUE(total.selection_only);

  const extensions::PluginPresentation* broken = Find(state, "broken");
  ASSERT_NE(broken, nullptr);
  EXPECT_FALSE(broken->error.empty());

  const extensions::PluginPresentation* helper = Find(state, "helper");
  ASSERT_NE(helper, nullptr);
  EXPECT_EQ(helper->error, "");
  // The lines are compared in order, the dialog permission before the hosts, and each starts out
  // as not granted.
  const std::vector<extensions::PermissionLine> asked = {
      {"Show file dialogs, and read or write the files you choose", false},
      {"Connect to api.example.test", false},
      {"Connect to *.data.test", false}};
  EXPECT_EQ(helper->permissions, asked);

  coordinator_->Apply(application::SetPluginPermissionsAction{"helper", true});
  EXPECT_EQ(Find(Presentation(), "helper")->permissions, asked) << "actions wait for the next frame";
  Frame();
  // One grant covers the plugin's whole list: text and order stay as they were, and all three
  // flags turn true.
  std::vector<extensions::PermissionLine> granted = asked;
  for (extensions::PermissionLine& line : granted) line.granted = true;
  EXPECT_EQ(Find(Presentation(), "helper")->permissions, granted);
}

TEST_F(CoordinatorTest, QueuedActionsRunInOrderOnTheNextFrameEachWithItsOwnScope) {
  coordinator_->Load();
  // Loading has already recorded a scope, so the list is emptied to count only what the queue
  // opens.
  limits_.clear();
  const uint64_t errors = session_.GetErrorCount();

  struct Step {
    application::Action action;
    bool reports_error;
  };
  // Traced in order: an unknown plugin fails, "say" shows one message, the plugin goes off, "say"
  // now fails, the plugin comes back on, and "twice" shows two more. That makes two errors and
  // three messages. Any other order would change at least one of the results checked below.
  const std::vector<Step> steps = {
      {application::RunPluginCommandAction{"nobody", "say"}, true},
      {application::RunPluginCommandAction{"helper", "say"}, false},
      {application::SetPluginEnabledAction{"helper", false}, false},
      {application::RunPluginCommandAction{"helper", "say"}, true},
      {application::SetPluginEnabledAction{"helper", true}, false},
      {application::RunPluginCommandAction{"helper", "twice"}, false},
  };
  for (const Step& step : steps) coordinator_->Apply(step.action);
  // Applying an action only queues it: no message and no error may appear before the frame.
  EXPECT_EQ(Presentation().notification_serial, 0u);
  EXPECT_EQ(session_.GetErrorCount(), errors);

  Frame();
  // Two failures reported, one after the other; the rest of the queue still ran.
  EXPECT_EQ(session_.GetErrorCount(), errors + 2);
  // Counts only the scopes with the limit used for plugin work, so scopes opened with another
  // limit do not disturb the result. All six actions get one, including the two that fail.
  const int64_t work_scopes = std::ranges::count(limits_, 60'000);
  EXPECT_EQ(work_scopes, static_cast<int64_t>(steps.size()));
  const application::PresentationState state = Presentation();
  // The presentation keeps just the newest text, while the serial goes up by one for each message,
  // so messages that were replaced within a frame can still be counted.
  EXPECT_EQ(state.notification_text, "second");
  EXPECT_EQ(state.notification_serial, 3u) << "said, first, second";
  EXPECT_TRUE(Find(state, "helper")->enabled);
}

TEST_F(CoordinatorTest, BuildsFormatFilters) {
  struct Case {
    std::string name;
    std::vector<std::string> extensions;
    std::string filter;
  };
  // Extensions that differ only in case both stay, and each gets a leading dot. Braces and commas
  // separate the parts of a filter, so they are taken out of the name: "A{b},c" becomes "Abc". An
  // empty name leaves just the braced list.
  const std::vector<Case> cases = {
      {"STL mesh", {"stl", "STL"}, "STL mesh{.stl,.STL}"},
      {"A{b},c", {"x"}, "Abc{.x}"},
      {"", {"obj"}, "{.obj}"},
  };
  for (const Case& each : cases) EXPECT_EQ(extensions::BuildFormatFilter(each.name, each.extensions), each.filter);
}

// Follows one request through its whole life: refused by the program twice, shown on the third
// offer, then answered. The count in dialogs_ includes the offers that failed to open.
TEST_F(CoordinatorTest, APluginDialogIsOfferedUntilShownThenAnsweredOnTheNextFrame) {
  Put(root_ / "chosen.txt", "text");
  coordinator_->Load();
  // The plugin needs its dialog permission before it can ask, and the grant itself takes a frame
  // to apply.
  coordinator_->Apply(application::SetPluginPermissionsAction{"helper", true});
  Frame();
  dialog_opens_ = false;
  RunNextFrame("helper", "open");
  Frame();
  ASSERT_EQ(dialogs_.size(), 2u) << "a dialog the program could not open is offered again";
  EXPECT_EQ(dialogs_.back(), (PluginDialogRequest{.kind = PluginDialogKind::kOpenFile,
                                                  .title = "Pick",
                                                  .filter = "Models{.stl,.obj},Abc{.x}",
                                                  .default_path = {}}));
  dialog_opens_ = true;
  // The first of these frames makes the third offer, which succeeds; the second must add nothing.
  Frame();
  Frame();
  EXPECT_EQ(dialogs_.size(), 3u) << "once shown, it is not shown again";

  // The answer is held until the following frame hands it to the plugin, so "report" runs only
  // after that frame.
  coordinator_->CompleteDialog(PluginDialogKind::kOpenFile, root_ / "chosen.txt");
  Frame();
  RunNextFrame("helper", "report");
  EXPECT_EQ(Presentation().notification_text, "File(chosen.txt)");
}

// The plugin must not be left waiting when its permission goes while a dialog is pending: it gets
// the same null as for a cancelled dialog.
TEST_F(CoordinatorTest, ADialogWhoseGrantWentIsAnsweredWithoutAFileUnseen) {
  coordinator_->Load();
  coordinator_->Apply(application::SetPluginPermissionsAction{"helper", true});
  Frame();
  // The dialog fails to open, which keeps the request pending until the permission is taken away.
  dialog_opens_ = false;
  RunNextFrame("helper", "open");
  ASSERT_EQ(dialogs_.size(), 1u);
  coordinator_->Apply(application::SetPluginPermissionsAction{"helper", false});
  Frame();
  Frame();
  RunNextFrame("helper", "report");
  // Still only the first, failed offer: the frames after the permission went did not offer the
  // dialog again.
  EXPECT_EQ(dialogs_.size(), 1u);
  EXPECT_EQ(Presentation().notification_text, "null");
}

TEST_F(CoordinatorTest, CameraRequestsMoveAtOnceOrGlideUntilSomebodyElseMoves) {
  coordinator_->Load();
  RunNextFrame("helper", "look");
  // Without a glide the camera arrives within the same frame. This position also serves as the end
  // point of the glides below.
  const camera::Camera target = session_.GetCamera();
  EXPECT_EQ(target.Eye(), (cgmath::Point3<double>{10, -20, 5}));
  EXPECT_EQ(target.Target(), (cgmath::Point3<double>{1, 2, 0}));

  // A one-second glide from a moved camera: a quarter in is eased to 0.15625, the end is the target.
  camera::Camera start = target;
  start.SetEye({0, -30, 0});
  start.SetTarget({0, 0, 0});
  ASSERT_TRUE(session_.SetCamera(start));
  const camera::Camera from = session_.GetCamera();
  // Both commands run in the same frame, in this order, so "look" already glides. The clock has
  // not moved since, which is why the camera is still exactly where it started.
  coordinator_->Apply(application::RunPluginCommandAction{"helper", "slow"});
  RunNextFrame("helper", "look");
  EXPECT_EQ(session_.GetCamera(), from);
  clock_ += std::chrono::milliseconds(250);
  Frame();
  // The easing is 3t² - 2t³: at t = 0.25 that is 0.1875 - 0.03125 = 0.15625. The eye's x runs from
  // 0 to 10, so it should be at 1.5625.
  EXPECT_NEAR(session_.GetCamera().Eye().x, 10 * 0.15625, 1e-9);
  clock_ += std::chrono::milliseconds(750);
  Frame();
  // Compared without a tolerance: at the full second the eye must land exactly on the target, with
  // no rounding left over from the easing.
  EXPECT_EQ(session_.GetCamera().Eye(), target.Eye());

  // Moving the camera by hand during a glide ends it without snapping back.
  ASSERT_TRUE(session_.SetCamera(start));
  // "slow" still holds from before, so this "look" glides as well.
  RunNextFrame("helper", "look");
  clock_ += std::chrono::milliseconds(250);
  Frame();
  camera::Camera by_hand = session_.GetCamera();
  by_hand.SetEye({5, 5, 5});
  ASSERT_TRUE(session_.SetCamera(by_hand));
  // The clock is now at 750 ms of the one-second glide, so a glide that was still running would
  // overwrite the eye set by hand.
  clock_ += std::chrono::milliseconds(500);
  Frame();
  EXPECT_EQ(session_.GetCamera().Eye(), by_hand.Eye());
}

TEST_F(CoordinatorTest, APluginCanHandBackToTheDefaultTool) {
  coordinator_->Load();
  // Starts from the line tool so that the return to the default shows as a change.
  ASSERT_TRUE(session_.Apply(application::SelectToolAction{tools::ToolKind::kLine}));
  RunNextFrame("helper", "rest");
  EXPECT_EQ(session_.GetActiveToolKind(), session_.DefaultToolKind());
}

TEST_F(CoordinatorTest, AFormatDialogParksItsRunUntilAnsweredThenTheRunWaitsForTheNextFrame) {
  coordinator_->Load();
  Frame();
  // Both entries share the id "points" and differ in the last flag, true for export and false for
  // import, so a format is found by its id and direction together.
  const std::vector<extensions::PluginFileFormatPresentation> formats = {
      {"points", "Point {List}", {"pts", "txt"}, true},
      {"points", "Point List", {"pts"}, false},
  };
  const application::PresentationState state = Presentation();
  EXPECT_EQ(Find(state, "helper")->file_formats, formats);
  // The built-in exporters load with their formats.
  for (const auto& [id, format] :
       {std::pair{"stl", extensions::PluginFileFormatPresentation{"stl", "STL Model", {"stl"}, true}},
        std::pair{"obj", extensions::PluginFileFormatPresentation{"obj", "OBJ Model", {"obj"}, true}}}) {
    const extensions::PluginPresentation* plugin = Find(state, id);
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->error, "");
    EXPECT_EQ(plugin->file_formats, std::vector{format});
  }

  // Formats the plugin lacks, in either direction, show nothing.
  coordinator_->Apply(application::RequestPluginFormatAction{"helper", "lines", true});
  coordinator_->Apply(application::RequestPluginFormatAction{"nobody", "points", true});
  coordinator_->Apply(application::RequestPluginFormatAction{"stl", "stl", false});
  EXPECT_TRUE(dialogs_.empty());
  EXPECT_FALSE(coordinator_->ParkedFormatRun());

  const fs::path out = root_ / "out.pts";
  // This dialog opens straight from Apply, without a frame in between, unlike the dialogs that
  // plugins ask for themselves.
  coordinator_->Apply(application::RequestPluginFormatAction{"helper", "points", true});
  ASSERT_EQ(dialogs_.size(), 1u);
  // The title keeps the braces of the format's name, but the filter drops them because they are
  // part of its syntax. With no saved document the suggested name is "Untitled" plus the format's
  // first extension.
  EXPECT_EQ(dialogs_.back(), (PluginDialogRequest{.kind = PluginDialogKind::kExportFile,
                                                  .title = "Export Point {List}",
                                                  .filter = "Point List{.pts,.txt}",
                                                  .default_path = "Untitled.pts"}));
  ASSERT_TRUE(coordinator_->ParkedFormatRun());
  // The run remembers the plugin and the model it was asked for, through the origin made from the
  // plugin's id and the model's serial.
  EXPECT_EQ(coordinator_->ParkedFormatRun()->origin, host_->MakeOrigin("helper", session_.GetModel().GetSerial()));
  // A dialog the program could not open parks nothing and leaves the earlier one parked.
  dialog_opens_ = false;
  coordinator_->Apply(application::RequestPluginFormatAction{"helper", "points", false});
  // The refused request was for an import, so a parked run that still exports is the earlier one.
  EXPECT_TRUE(coordinator_->ParkedFormatRun()->exporting);
  coordinator_->CompleteDialog(PluginDialogKind::kExportFile, out);
  EXPECT_FALSE(coordinator_->ParkedFormatRun());
  // The answer only moves the run from parked to queued; the file is not written until the frame
  // runs it.
  ASSERT_EQ(coordinator_->QueuedFormatRuns().size(), 1u);
  EXPECT_FALSE(fs::exists(out));
  Frame();
  EXPECT_TRUE(coordinator_->QueuedFormatRuns().empty());
  EXPECT_EQ(Get(out), "points");

  // A cancelled dialog drops its run; an answer without a parked run does nothing.
  dialog_opens_ = true;
  coordinator_->Apply(application::RequestPluginFormatAction{"helper", "points", false});
  EXPECT_EQ(dialogs_.back().kind, PluginDialogKind::kImportFile);
  EXPECT_EQ(dialogs_.back().default_path, fs::path());
  coordinator_->CompleteDialog(PluginDialogKind::kImportFile, std::nullopt);
  // The cancellation above already dropped the parked run, so this path has nothing to attach to
  // and must not queue an import.
  coordinator_->CompleteDialog(PluginDialogKind::kImportFile, out);
  EXPECT_TRUE(coordinator_->QueuedFormatRuns().empty());

  // The suggested name follows the saved document.
  session_.RecordSavedPath(root_ / "house.old.qrvl");
  coordinator_->Apply(application::RequestPluginFormatAction{"helper", "points", true});
  // Only the last extension is replaced: "house.old.qrvl" gives "house.old.pts", and the earlier
  // dot stays in the name.
  EXPECT_EQ(dialogs_.back().default_path, fs::path("house.old.pts"));
}

TEST_F(CoordinatorTest, ADroppedFileGoesToThePluginThatImportsItsExtension) {
  // The extension is in capitals while the plugin registered "pts", so the match has to ignore
  // case.
  Put(root_ / "dropped.PTS", "1 2 3");
  coordinator_->Load();
  Frame();
  EXPECT_FALSE(coordinator_->ImportFile(root_ / "dropped.stl")) << "stl is only exported";
  // A file merely named "pts" has no extension and must not match.
  EXPECT_FALSE(coordinator_->ImportFile(root_ / "pts"));
  EXPECT_TRUE(coordinator_->QueuedFormatRuns().empty());
  // True means that a plugin took the file and a run was queued; the reading itself happens in the
  // next frame.
  EXPECT_TRUE(coordinator_->ImportFile(root_ / "dropped.PTS"));
  Frame();
  EXPECT_TRUE(coordinator_->QueuedFormatRuns().empty());
  EXPECT_EQ(Presentation().notification_text, "read 1 2 3");
  EXPECT_TRUE(dialogs_.empty());
}

TEST_F(CoordinatorTest, AFinishedRequestReachesItsPluginInTheFrameAfterItArrives) {
  testsupport::LoopbackHttpServer server;
  server.Serve("/hello", testsupport::LoopbackHttpServer::Answer(200, "hello"));
  WritePlugin("caller",
              "export function activate(context) { context.registerCommand({ id: 'get', title: 'Get', run: async () "
              "=> { const r = await context.fetch('" +
                  server.Url("/hello") + "'); context.showMessage(await r.text()); } }); }",
              R"({"network": ["127.0.0.1:)" + std::to_string(server.Port()) + R"("]})");
  auto fetcher = std::make_unique<HeldFetcher>();
  // The host takes over the fetcher below, so this plain pointer is the test's way to reach it and
  // is valid only while the host keeps it.
  HeldFetcher* held = fetcher.get();
  host_->SetFetcher(std::move(fetcher));
  coordinator_->Load();
  coordinator_->Apply(application::SetPluginPermissionsAction{"caller", true});
  Frame();
  RunNextFrame("caller", "get");
  // Waits until the response has arrived before running the frame, so the result does not depend
  // on how fast the server answers.
  ASSERT_TRUE(held->WaitForResults(1));
  const uint64_t serial = Presentation().notification_serial;
  Frame();
  const application::PresentationState state = Presentation();
  EXPECT_EQ(state.notification_text, "hello");
  // Exactly one more message: the response is delivered once, and the awaiting command carries on
  // within that same frame.
  EXPECT_EQ(state.notification_serial, serial + 1);
}

// A tool that shows what it was last given, a command that asks for it, and items the user can delete.
constexpr std::string_view kTooler = R"(
export function activate(context) {
  const tool = context.registerTool({ id: "pen", title: "Pen", snap: false,
    activate() { tool.status = "ready"; },
    onMouseDown(event) { tool.status = "down at " + event.x; tool.measurement = { label: "Clicks", value: 1 }; },
    draw(view) { view.lines([[0, 0, 0], [1, 0, 0]]); } });
  context.registerCommand({ id: "pick", title: "Pick", run: () => tool.select() });
  context.registerCommand({ id: "ghost", title: "Ghost", run: () => context.selectDefaultTool() });
  context.addPickableItems({ items: () => [{ id: "peg", points: [[0, 0, 0]] }],
    onDelete: (ids) => context.showMessage("deleted " + ids.join(",")) });
  context.addOverlay((view) => view.points([[0, 0, 0]]));
}
)";

// Starts each test with the tooler plugin loaded and one frame run, and offers helpers to read the
// state of its tool and to send pointer events.
class CoordinatorToolsTest : public CoordinatorTest {
 protected:
  void SetUp() override {
    CoordinatorTest::SetUp();
    // The plugin is written before Load, which is when the folder is read.
    WritePlugin("tooler", kTooler);
    coordinator_->Load();
    Frame();
  }
  // The script registers no command called "pen"; the tool itself brings a command with its own
  // id. The result is empty when the plugin or that command is not listed, which is different from
  // false, where the tool is listed but not active.
  std::optional<bool> PenChecked() {
    const application::PresentationState state = Presentation();
    const extensions::PluginPresentation* tooler = Find(state, "tooler");
    if (tooler == nullptr) return std::nullopt;
    for (const extensions::PluginCommandPresentation& command : tooler->commands) {
      if (command.id == "pen") return command.checked;
    }
    return std::nullopt;
  }
  // Positions are pixels in an 800 by 600 view. A test that projects a point must use the same
  // size, or the click lands elsewhere.
  void ViewEvent(application::ViewportEventKind kind, cgmath::Point2<float> at) {
    session_.HandleViewportEvent({.kind = kind, .position = at, .button = application::MouseButton::kLeft}, 0, 800, 600,
                                 1.0f);
  }
};

TEST_F(CoordinatorToolsTest, APluginToolIsSelectedByItsCommandAndShowsWhatThePluginAnswers) {
  EXPECT_EQ(PenChecked(), false);
  RunNextFrame("tooler", "pen");
  // Tools from plugins get kinds from 1000 upwards, which tells them apart from the built-in ones.
  EXPECT_GE(static_cast<uint32_t>(session_.GetActiveToolKind()), 1000u);
  EXPECT_EQ(PenChecked(), true);
  // The activation reached the plugin in the frame after the selection.
  Frame();
  EXPECT_EQ(session_.BuildPresentation().guidance, "ready");
  ViewEvent(application::ViewportEventKind::kPointerMove, {300, 200});
  ViewEvent(application::ViewportEventKind::kButtonDown, {300, 200});
  ViewEvent(application::ViewportEventKind::kButtonUp, {300, 200});
  // The press reaches the plugin during this frame, so its new status and measurement can be read
  // only afterwards.
  Frame();
  const application::PresentationState shown = session_.BuildPresentation();
  EXPECT_EQ(shown.guidance, "down at 300");
  EXPECT_EQ(shown.measurement_label, "Clicks");
  EXPECT_EQ(shown.measurement_text, "1");

  // Turned off, the plugin's tool goes and Select takes over.
  coordinator_->Apply(application::SetPluginEnabledAction{"tooler", false});
  Frame();
  Frame();
  EXPECT_EQ(session_.GetActiveToolKind(), session_.DefaultToolKind());
  // A plugin that is off lists no commands, so the answer is empty and not false.
  EXPECT_EQ(PenChecked(), std::nullopt);
}

TEST_F(CoordinatorToolsTest, APluginAsksForItsToolOrTheDefaultOne) {
  RunNextFrame("tooler", "pick");
  const tools::ToolKind pen = session_.GetActiveToolKind();
  EXPECT_GE(static_cast<uint32_t>(pen), 1000u);
  RunNextFrame("tooler", "ghost");
  EXPECT_EQ(session_.GetActiveToolKind(), session_.DefaultToolKind());
  // A request from a start that ended in the same frame is dropped.
  ASSERT_TRUE(session_.Apply(application::SelectToolAction{.tool = tools::ToolKind::kLine}));
  // Both actions run in one frame: the command asks for the pen, then the plugin is turned off
  // before the request is carried out.
  coordinator_->Apply(application::RunPluginCommandAction{"tooler", "pick"});
  coordinator_->Apply(application::SetPluginEnabledAction{"tooler", false});
  Frame();
  EXPECT_EQ(session_.GetActiveToolKind(), tools::ToolKind::kLine);
}

TEST_F(CoordinatorToolsTest, DeletedItemsGoBackToThePluginThatDrewThem) {
  // The item sits at the origin; the Select tool picks it there.
  viewport::View projector;
  // The projector needs the same size and camera as the session's view, so that the projected
  // origin is the pixel where the item can be picked.
  projector.SetViewportSize({800, 600}, {800, 600}, 1);
  projector.GetCamera() = session_.GetCamera();
  const std::optional<cgmath::Point2<float>> at = projector.ProjectPoint({0, 0, 0});
  ASSERT_TRUE(at);
  Frame();
  // The overlay's point is drawn in the view's frame.
  const application::SessionFrame frame = session_.BuildFrame();
  // Overlay commands come in several kinds, so each is tested for being points before its
  // positions are compared; the overlay may hold other commands too.
  EXPECT_TRUE(std::ranges::any_of(frame.viewport.overlay, [](const drawing::OverlayCommand& command) {
    const auto* points = std::get_if<drawing::OverlayPoints>(&command);
    return points != nullptr && points->points == std::vector<cgmath::Point3<double>>{{0, 0, 0}};
  }));
  ViewEvent(application::ViewportEventKind::kPointerMove, *at);
  ViewEvent(application::ViewportEventKind::kButtonDown, *at);
  ViewEvent(application::ViewportEventKind::kButtonUp, *at);
  // The selection changes during the click itself, without a frame, and names an item by its
  // plugin and its own id.
  ASSERT_EQ(session_.GetSelectedPluginItems(), (std::vector<application::SelectedPluginItem>{{"tooler", "peg"}}));
  Frame();
  ASSERT_TRUE(session_.Apply(application::DeleteSelectionAction{}));
  // The selection empties at once, but the plugin's onDelete runs only in the frame that follows.
  EXPECT_TRUE(session_.GetSelectedPluginItems().empty());
  Frame();
  EXPECT_EQ(Presentation().notification_text, "deleted peg");
}

}  // namespace
}  // namespace plugins::testing
