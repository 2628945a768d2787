/*
 * Runs a headless session through saving, opening, refusing and replacing documents, with real
 * files in a folder made for the running test. Opening a document only starts a load, so a test
 * that wants the result calls FinishLoad, which runs frames until the load has been installed or
 * reported, and then looks at the session. The input comes from a second session, from generated
 * SKP bytes or from text written on the spot. Documents are told apart by path and by the number
 * of root elements, and the unsaved flag shows whether a save or an open took effect.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/camera/Camera.h"
#include "model/ComponentInstance.h"
#include "model/Layer.h"
#include "model/Model.h"
#include "session/SessionFixture.h"
#include "writer/House.h"
#include "writer/LegacyWriter.h"

namespace application::session_test {
namespace {

class SessionDocumentsTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    // The process id and the test's name keep the folder apart from those of other tests, also
    // when several test processes run at once.
    folder = std::filesystem::temp_directory_path() / ("quarvel-session-" + std::to_string(::getpid()) + "-" +
                                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run that never reached TearDown may have left under the same name, so
    // the checks for missing files start from an empty folder.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  // A saved project of `edges` edges, written by a session of its own, with the session's camera moved aside.
  std::filesystem::path SavedProject(const std::string& name, int edges) {
    // Declared before the session that takes it by reference, so it is destroyed after that
    // session.
    FakePresenter other_presenter;
    DocumentSession other(other_presenter);
    EXPECT_TRUE(other.Initialize().has_value());
    // Each edge lies at its own x and is committed by itself: with `edges` at 2 they stand at x 0
    // and 1, and the opened project has two root elements.
    for (int edge = 0; edge < edges; ++edge) {
      EXPECT_TRUE(other
                      .RunEditTask([edge](document::DocumentTask& task) -> document::TaskResult {
                        auto operation = task.model.BeginOperation("Line");
                        (void)task.model.GetRootEntities().AddEdge(*operation, {double(edge), 0, 0},
                                                                   {double(edge), 1, 0}, std::nullopt, {});
                        (void)operation->Commit();
                        return {};
                      })
                      .has_value());
    }
    // SaveAs gets the bare name and appends the extension, so the returned path has to add it too.
    // The checks here are EXPECT because ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(other.SaveAs(folder / name).has_value());
    return folder / (name + ".qrvl");
  }

  // Opens the bytes as `<stem>.skp`, saves the model as `<stem>.qrvl` and reopens that: both encode alike.
  void ExpectSavedProjectReopensAsOpened(const std::string& stem, const skpwriter::Bytes& bytes) {
    WriteFile(stem + ".skp", bytes);
    ASSERT_TRUE(session.OpenDocument(folder / (stem + ".skp")).has_value());
    FinishLoad();
    ASSERT_EQ(session.GetLoadState(), LoadState::kLoaded) << LastError();
    // Encoded before the save, as the reference for the bytes of the reopened project.
    const auto opened = session.EncodeProject();
    ASSERT_TRUE(opened.has_value());
    ASSERT_TRUE(session.SaveAs(folder / (stem + ".qrvl")).has_value());

    // The save just before has cleared the unsaved flag, so this load starts at once instead of
    // waiting as a pending replacement.
    ASSERT_TRUE(session.OpenDocument(folder / (stem + ".qrvl")).has_value());
    FinishLoad();
    ASSERT_EQ(session.GetLoadState(), LoadState::kLoaded) << LastError();
    EXPECT_EQ(session.GetDocumentPath(), folder / (stem + ".qrvl"));
    const auto reopened = session.EncodeProject();
    ASSERT_TRUE(reopened.has_value());
    // Compared inside EXPECT_TRUE so that a mismatch prints the message and not the contents of
    // two byte vectors.
    EXPECT_TRUE(*reopened == *opened) << "the reopened project encodes differently";
  }

  void WriteFile(const std::string& name, const skpwriter::Bytes& bytes) {
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before a test opens it. Binary mode keeps newline bytes as they are.
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  std::filesystem::path folder;
};

TEST_F(SessionDocumentsTest, SaveAsAppendsTheExtensionAndReopeningGivesModelAndCameraBack) {
  ASSERT_TRUE(DrawEdge(0).has_value());
  camera::Camera moved = session.GetCamera();
  moved.SetEye({7, -9, 4});
  ASSERT_TRUE(session.SetCamera(moved).has_value());
  ASSERT_TRUE(session.HasUnsavedChanges());

  ASSERT_TRUE(session.SaveAs(folder / "house").has_value());
  EXPECT_TRUE(std::filesystem::exists(folder / "house.qrvl"));
  EXPECT_EQ(session.GetDocumentPath(), folder / "house.qrvl");
  EXPECT_EQ(session.GetDocumentFileName(), "house.qrvl");
  EXPECT_FALSE(session.HasUnsavedChanges());
  EXPECT_EQ(session.GetUsageCounters().saves, 1u);

  // Nothing is unsaved after SaveAs, so the new document comes in directly. Its empty root shows
  // that the one element counted after reopening was read from the file.
  ASSERT_TRUE(session.Apply(NewDocumentAction{}).has_value());
  EXPECT_EQ(RootElementCount(), 0u);
  ASSERT_TRUE(session.OpenDocument(folder / "house.qrvl").has_value());
  FinishLoad();
  EXPECT_EQ(session.GetLoadState(), LoadState::kLoaded);
  EXPECT_EQ(RootElementCount(), 1u);
  EXPECT_EQ(session.GetCamera(), moved);
  EXPECT_EQ(session.GetDocumentPath(), folder / "house.qrvl");
  EXPECT_FALSE(session.HasUnsavedChanges());
}

TEST_F(SessionDocumentsTest, AnSkpFileOpensWithItsFirstScenesView) {
  WriteFile("house.skp", skpwriter::HouseFile());
  ASSERT_TRUE(session.OpenDocument(folder / "house.skp").has_value());
  FinishLoad();
  ASSERT_EQ(session.GetLoadState(), LoadState::kLoaded) << LastError();
  EXPECT_EQ(session.GetDocumentPath(), folder / "house.skp");
  EXPECT_EQ(session.GetModel().GetScenes().size(), 2u);
  const model::Entities root = session.GetModel().GetRootEntities();
  EXPECT_EQ(root.GetFaces().size(), 3u);
  EXPECT_EQ(root.GetInstances().size(), 3u);
  const camera::Camera camera = session.GetCamera();
  // The file gives the eye in inches and the session holds metres: -420 times 0.0254 is -10.668.
  EXPECT_NEAR(camera.Eye().y, -420 * 0.0254, 1e-9);
}

// An opened SKP file saved as a project and reopened gives the same records back: the project encodes the same
// bytes, the scene still hides the roof's layer, the attributes stay on the model's instance and the unit stays.
TEST_F(SessionDocumentsTest, AnOpenedSkpFileSavedAsAProjectReopensRecordForRecord) {
  ExpectSavedProjectReopensAsOpened("house", skpwriter::HouseFile());

  // The helper leaves the session on the reopened project, so these checks read what went through
  // the `.qrvl` file, not the SKP reader's direct result.
  const model::Model& model = session.GetModel();
  EXPECT_EQ(model.GetLengthUnit(), 2u);
  ASSERT_EQ(model.GetScenes().size(), 2u);
  ASSERT_TRUE(model.GetScenes()[0].hidden_layers);
  ASSERT_EQ(model.GetScenes()[0].hidden_layers->size(), 1u);
  std::string hidden;
  // A scene stores the ids of its hidden layers, so the name is looked up. If no layer has the id,
  // `hidden` stays empty and the comparison fails.
  for (const model::Layer& layer : model.GetLayers()) {
    if (layer.GetId() == model.GetScenes()[0].hidden_layers->front()) hidden = layer.GetName();
  }
  EXPECT_EQ(hidden, "Roof");
  EXPECT_EQ(model.GetRootEntities().GetInstances()[0].GetPluginData("@skp"), R"({"dynamic_attributes":{"panes":4}})");
}

TEST_F(SessionDocumentsTest, AnOpenedOlderSkpFileSavedAsAProjectReopensRecordForRecord) {
  for (const int32_t version : {3, 16, 20}) {
    SCOPED_TRACE(version);
    // The version in the stem gives each round its own files, such as `old3.skp` and `old3.qrvl`.
    // One session serves all three rounds, since each ends on a freshly opened project with
    // nothing unsaved.
    ExpectSavedProjectReopensAsOpened("old" + std::to_string(version),
                                      skpwriter::legacy::LegacyHouseFile(version, true));
    EXPECT_EQ(session.GetModel().GetScenes().size(), 2u);
  }
}

TEST_F(SessionDocumentsTest, SaveAsRefusesOtherExtensionsAndKeepsTheOldFileWhenWritingFails) {
  // An extension that is present but different is refused; it is neither replaced nor extended to
  // `house.obj.qrvl`.
  const auto other = session.SaveAs(folder / "house.obj");
  ASSERT_FALSE(other.has_value());
  EXPECT_EQ(other.error().code, document::DocumentError::kFailed);
  EXPECT_FALSE(std::filesystem::exists(folder / "house.obj"));

  // A folder where the file should go cannot be replaced.
  std::filesystem::create_directory(folder / "taken.qrvl");
  std::ofstream(folder / "taken.qrvl" / "inside") << "kept";
  // Gives the document an unsaved change, so the flag checked below shows that the failed save did
  // not clear it. The path stays empty because this document was never saved.
  ASSERT_TRUE(DrawEdge(0).has_value());
  const auto blocked = session.SaveAs(folder / "taken.qrvl");
  ASSERT_FALSE(blocked.has_value());
  EXPECT_EQ(blocked.error().code, document::DocumentError::kFailed);
  EXPECT_TRUE(std::filesystem::exists(folder / "taken.qrvl" / "inside"));
  EXPECT_TRUE(session.HasUnsavedChanges());
  EXPECT_TRUE(session.GetDocumentPath().empty());
}

TEST_F(SessionDocumentsTest, OpeningWaitsBehindUnsavedChangesAndResolvesBothWays) {
  const auto saved = SavedProject("two", 2);
  ASSERT_TRUE(DrawEdge(5).has_value());

  ASSERT_TRUE(session.OpenDocument(saved).has_value());
  // OpenDocument reports success although nothing loads yet: the unsaved edge makes the request
  // wait for an answer, and the session is not busy meanwhile.
  EXPECT_TRUE(session.HasPendingReplacement());
  EXPECT_FALSE(session.IsBusy());
  const auto second = session.OpenDocument(saved);
  ASSERT_FALSE(second.has_value());
  EXPECT_EQ(second.error().message, "Resolve the pending document replacement first");

  // Answering false drops the request and keeps the edited document, here the one with a single
  // edge. The file must then be opened again before true can be answered, which gives up the edit
  // and starts the load.
  ASSERT_TRUE(session.ResolvePendingReplacement(false).has_value());
  EXPECT_FALSE(session.HasPendingReplacement());
  EXPECT_TRUE(session.HasUnsavedChanges());
  EXPECT_EQ(RootElementCount(), 1u);

  ASSERT_TRUE(session.OpenDocument(saved).has_value());
  ASSERT_TRUE(session.ResolvePendingReplacement(true).has_value());
  EXPECT_TRUE(session.IsBusy());
  FinishLoad();
  EXPECT_EQ(RootElementCount(), 2u);
  EXPECT_EQ(session.GetDocumentPath(), saved);
}

TEST_F(SessionDocumentsTest, ABrokenFileOrARefusedSceneKeepsTheOldDocument) {
  const auto saved = SavedProject("two", 2);
  ASSERT_TRUE(DrawEdge(5).has_value());
  // Saved before the loop, so each open below starts loading instead of waiting behind the unsaved
  // edge, and the old document has a path that can be checked.
  ASSERT_TRUE(session.SaveAs(folder / "mine").has_value());
  std::ofstream(folder / "broken.qrvl") << "not a project";
  std::ofstream(folder / "notes.txt") << "notes";
  WriteFile("old.skp", skpwriter::SkpFile("{20.0.1}", {}));

  struct Case {
    std::filesystem::path path;
    std::string refusal;
    std::string message_start;
  };
  // With an empty refusal the presenter takes any scene, so the first three cases fail while
  // loading. The last file is a good project that fails only when its scene is presented.
  for (const Case& c : {Case{folder / "broken.qrvl", "", "Could not load the model: "},
                        Case{folder / "notes.txt", "",
                             "Could not load the model: failed to read '" + (folder / "notes.txt").string() +
                                 "': Expected a .skp file, got: .txt"},
                        Case{folder / "old.skp", "",
                             "Could not load the model: failed to parse '" + (folder / "old.skp").string() +
                                 "': the older-format model data is damaged: no CMaterial or CLayer class record "
                                 "found"},
                        Case{saved, "device lost", "Could not render the model: device lost"}}) {
    SCOPED_TRACE(c.path.string());
    presenter.refusal = c.refusal;
    ASSERT_TRUE(session.OpenDocument(c.path).has_value());
    FinishLoad();
    presenter.refusal.clear();
    EXPECT_EQ(session.GetLoadState(), LoadState::kFailed);
    EXPECT_EQ(RootElementCount(), 1u);
    EXPECT_EQ(session.GetDocumentPath(), folder / "mine.qrvl");
    // Searching backwards from position 0 can only match at the start, so this tests a prefix. The
    // first case needs that, as it leaves the reason after the colon open.
    ASSERT_TRUE(LastError().rfind(c.message_start, 0) == 0) << LastError();
  }
}

TEST_F(SessionDocumentsTest, WhileALoadRunsNewAndEditsAreRefused) {
  // A load reading a pipe waits until something writes to it.
  const auto pipe = folder / "slow.qrvl";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  ASSERT_TRUE(session.OpenDocument(pipe).has_value());
  EXPECT_TRUE(session.IsBusy());
  EXPECT_EQ(session.GetLoadState(), LoadState::kLoading);
  EXPECT_EQ(session.GetBusyFileName(), "slow.qrvl");
  // One action would replace the document and the other only moves the view, yet both get the same
  // refusal.
  for (const SessionAction& action : {SessionAction(NewDocumentAction{}), SessionAction(ZoomExtentsAction{})}) {
    const auto refused = session.Apply(action);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message, "Document is unavailable");
  }
  EXPECT_FALSE(DrawEdge(0).has_value());
  // The pipe has no writer yet, so a frame that waited for the load would hang here.
  session.Update(800, 600, 1.0f);
  EXPECT_TRUE(session.IsBusy()) << "a frame never waits for the load";

  // Opening the other end lets the read go on; closing it at once gives the load an empty file (writing could
  // meet a reader that already gave up).
  const int writer = ::open(pipe.c_str(), O_WRONLY);
  ASSERT_GE(writer, 0);
  ::close(writer);
  FinishLoad();
  EXPECT_EQ(session.GetLoadState(), LoadState::kFailed);
  EXPECT_TRUE(session.Apply(NewDocumentAction{}).has_value());
}

TEST_F(SessionDocumentsTest, SamplesOpenByTheirExactId) {
  ASSERT_TRUE(session.Apply(OpenSampleAction{"birdhouse"}).has_value());
  FinishLoad();
  EXPECT_EQ(session.GetLoadState(), LoadState::kLoaded);
  EXPECT_GT(RootElementCount(), 0u);
  EXPECT_TRUE(session.GetDocumentPath().empty());
  EXPECT_FALSE(session.HasUnsavedChanges());

  // Differs from the id above only in its capital B, which is enough for the refusal.
  const auto wrong = session.Apply(OpenSampleAction{"Birdhouse"});
  ASSERT_FALSE(wrong.has_value());
  EXPECT_EQ(wrong.error(), (document::DocumentError{5, "This build of Quarvel has no sample Birdhouse."}));
}

TEST_F(SessionDocumentsTest, ASampleLoadsFromTheSessionsOwnCopyOfTheBytes) {
  std::vector<uint8_t> bytes;
  {
    FakePresenter other_presenter;
    DocumentSession other(other_presenter);
    ASSERT_TRUE(other.Initialize().has_value());
    // An untouched session encodes an empty root, so a count of 0 at the end tells the sample from
    // the saved document with its one edge.
    auto encoded = other.EncodeProject();
    ASSERT_TRUE(encoded.has_value());
    bytes = std::move(*encoded);
  }
  ASSERT_TRUE(DrawEdge(0).has_value());
  ASSERT_TRUE(session.SaveAs(folder / "mine").has_value());
  ASSERT_TRUE(session.OpenSample(bytes, "Scratch").has_value());
  // The load may still be running here. Overwriting the bytes and then releasing the buffer would
  // spoil the result of a load that still read the caller's memory.
  bytes.assign(bytes.size(), 0xee);  // the caller may reuse its buffer at once
  bytes.clear();
  bytes.shrink_to_fit();
  FinishLoad();
  EXPECT_EQ(session.GetLoadState(), LoadState::kLoaded);
  EXPECT_EQ(RootElementCount(), 0u);
}

}  // namespace
}  // namespace application::session_test
