// Scenes through the session: list edits with their history names, and showing scenes.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "application/scenes/SceneEdits.h"
#include "application/session/SessionFrame.h"
#include "model/Layer.h"
#include "model/Model.h"
#include "session/SessionFixture.h"

namespace application::session_test {
namespace {

// Reads names and history from the session at each call, so a check always sees the outcome of the
// action before it.
class SessionScenesTest : public SessionTest {
 protected:
  std::vector<std::string> SceneNames() {
    std::vector<std::string> names;
    for (const model::Scene& scene : session.GetModel().GetScenes()) names.push_back(scene.name);
    return names;
  }
  // Taken from the presentation, the same text the interface shows for the next undo.
  std::string UndoName() { return session.BuildPresentation().undo_name; }
  uint64_t UndoCount() { return session.GetModel().GetUndoCount(); }
};

TEST_F(SessionScenesTest, ListEditsCommitUnderTheirNames) {
  ASSERT_TRUE(session.Apply(AddSceneAction{}).has_value());
  EXPECT_EQ(UndoName(), "Add scene");
  ASSERT_TRUE(session.Apply(AddSceneAction{}).has_value());
  EXPECT_EQ(SceneNames(), (std::vector<std::string>{"Scene 1", "Scene 2"}));

  ASSERT_TRUE(session.Apply(RenameSceneAction{0, "Front"}).has_value());
  EXPECT_EQ(UndoName(), "Rename scene");
  // The renamed scene goes from place 0 to place 1, so index 0 means "Scene 2" in the lines that
  // follow.
  ASSERT_TRUE(session.Apply(MoveSceneAction{0, 1}).has_value());
  EXPECT_EQ(UndoName(), "Move scene");
  EXPECT_EQ(SceneNames(), (std::vector<std::string>{"Scene 2", "Front"}));
  ASSERT_TRUE(session.Apply(SetSceneSavesLayersAction{0, false}).has_value());
  EXPECT_EQ(UndoName(), "Stop saving scene layers");
  // A scene that doesn't save layers has no list at all, which differs from an empty list of
  // hidden layers.
  EXPECT_FALSE(session.GetModel().GetScenes()[0].hidden_layers.has_value());
  ASSERT_TRUE(session.Apply(SetSceneSavesLayersAction{0, true}).has_value());
  EXPECT_EQ(UndoName(), "Save scene layers");
  ASSERT_TRUE(session.Apply(UpdateSceneAction{1}).has_value());
  // Removes "Scene 2"; "Front" moves up to index 0, where the edits below address it.
  ASSERT_TRUE(session.Apply(DeleteSceneAction{0}).has_value());
  EXPECT_EQ(UndoName(), "Delete scene");
  EXPECT_EQ(SceneNames(), std::vector<std::string>{"Front"});

  // Edits that change nothing leave the history alone.
  const uint64_t count = UndoCount();
  // A move to its own place, a rename to the same name and a setting already on are all accepted,
  // but none commits a step.
  ASSERT_TRUE(session.Apply(MoveSceneAction{0, 0}).has_value());
  ASSERT_TRUE(session.Apply(RenameSceneAction{0, "Front"}).has_value());
  ASSERT_TRUE(session.Apply(SetSceneSavesLayersAction{0, true}).has_value());
  EXPECT_EQ(UndoCount(), count);
}

TEST_F(SessionScenesTest, BadIndicesAndNamesAreRefused) {
  ASSERT_TRUE(session.Apply(AddSceneAction{}).has_value());
  const uint64_t count = UndoCount();
  struct Case {
    SessionAction action;
    std::string message;
  };
  // With one scene, index 1 is the first that doesn't exist. The first case has a bad index and an
  // empty name together and expects the message about the index, so that is checked first.
  const Case cases[] = {
      {RenameSceneAction{1, ""}, "There is no such scene"},
      {RenameSceneAction{0, ""}, "A scene needs a name"},
      {MoveSceneAction{0, 1}, "There is no such scene"},
      {DeleteSceneAction{3}, "There is no such scene"},
      {UpdateSceneAction{1}, "There is no such scene"},
      {ShowSceneAction{1, std::nullopt}, "There is no such scene"},
  };
  for (const Case& c : cases) {
    // Adds the expected message to a failure, which tells the cases of the loop apart.
    SCOPED_TRACE(c.message);
    const auto applied = session.Apply(c.action);
    ASSERT_FALSE(applied.has_value());
    EXPECT_EQ(applied.error().message, c.message);
  }
  EXPECT_EQ(UndoCount(), count);
}

TEST_F(SessionScenesTest, ShowingScenesInARowIsOneHistoryStep) {
  ASSERT_TRUE(session.Apply(AddLayerAction{}).has_value());
  const model::Layer layer = session.GetModel().GetLayers().back();
  // The first scene records the layer as visible; the second, added after hiding it, records it as
  // hidden. Showing one after the other therefore flips the layer.
  ASSERT_TRUE(session.Apply(AddSceneAction{}).has_value());
  ASSERT_TRUE(session.Apply(SetLayerVisibleAction{layer, false}).has_value());
  ASSERT_TRUE(session.Apply(AddSceneAction{}).has_value());

  const uint64_t count = UndoCount();
  // A duration of zero applies the scene at once, so no Update is needed before the check.
  ASSERT_TRUE(session.Apply(ShowSceneAction{0, 0.0}).has_value());
  EXPECT_TRUE(layer.IsVisible());
  ASSERT_TRUE(session.Apply(ShowSceneAction{1, 0.0}).has_value());
  EXPECT_FALSE(layer.IsVisible());
  // The second showing joins the first one's step instead of adding another.
  EXPECT_EQ(UndoCount(), count + 1);
  EXPECT_EQ(UndoName(), "Show scene");

  // A scene already matching the model adds nothing.
  ASSERT_TRUE(session.Apply(ShowSceneAction{1, 0.0}).has_value());
  EXPECT_EQ(UndoCount(), count + 1);
}

TEST_F(SessionScenesTest, PlayingShowsEachSceneItReachesAsOneHistoryStep) {
  std::chrono::steady_clock::time_point now{std::chrono::seconds(10)};
  session.SetClock([&now] { return now; });
  ASSERT_TRUE(session.Apply(AddLayerAction{}).has_value());
  const model::Layer layer = session.GetModel().GetLayers().back();
  ASSERT_TRUE(session.Apply(AddSceneAction{}).has_value());
  ASSERT_TRUE(session.Apply(SetLayerVisibleAction{layer, false}).has_value());
  ASSERT_TRUE(session.Apply(AddSceneAction{}).has_value());
  // Makes the layer visible again, so that reaching the second scene has something to change.
  ASSERT_TRUE(session.Apply(SetLayerVisibleAction{layer, true}).has_value());
  const uint64_t count = UndoCount();

  // Both scenes keep the view's camera: playback starts after the first, and each glide is over at once.
  ASSERT_TRUE(session.Apply(PlayScenesAction{}).has_value());
  PresentationState state = session.BuildPresentation();
  EXPECT_TRUE(state.scenes_playing);
  // The scene being played is known as soon as playback starts, but its layers are applied only by
  // the Update below.
  EXPECT_EQ(state.playback_scene, 1u);
  session.Update(800, 600, 1.0f);
  EXPECT_FALSE(layer.IsVisible());
  EXPECT_EQ(UndoName(), "Show scene");

  now += std::chrono::seconds(1);
  // This frame ends the stay on the second scene and wraps round to the first; the next frame
  // applies it, so two updates are needed before the layer shows.
  session.Update(800, 600, 1.0f);
  EXPECT_EQ(session.BuildPresentation().playback_scene, 0u);
  session.Update(800, 600, 1.0f);
  EXPECT_TRUE(layer.IsVisible());
  // Both scenes reached during playback changed the layer, yet they share one step.
  EXPECT_EQ(UndoCount(), count + 1);

  ASSERT_TRUE(session.Apply(StopScenesAction{}).has_value());
  state = session.BuildPresentation();
  EXPECT_FALSE(state.scenes_playing);
  EXPECT_FALSE(state.playback_scene.has_value());
}

TEST_F(SessionScenesTest, AReplacedDocumentHearsNothingOfTheOldOnesSceneJump) {
  ASSERT_TRUE(session.Apply(AddSceneAction{}).has_value());
  ASSERT_TRUE(session.Apply(AddSceneAction{}).has_value());
  // Takes two seconds and no frame has run, so the jump is still under way when the document is
  // replaced.
  ASSERT_TRUE(session.Apply(ShowSceneAction{1, 2.0}).has_value());

  ASSERT_TRUE(session.Apply(NewDocumentAction{}).has_value());
  // The added scenes are unsaved, so the new document waits for an answer; passing true lets it go
  // ahead.
  ASSERT_TRUE(session.HasPendingReplacement());
  ASSERT_TRUE(session.ResolvePendingReplacement(true).has_value());
  ASSERT_TRUE(session.GetModel().GetScenes().empty());
  // If the old jump were carried on here, it would ask for scene 1 in a document that has no
  // scenes and report an error.
  session.Update(800, 600, 1.0f);
  EXPECT_EQ(LastError(), "");
}

// In these cases the number is one above the larger of the highest "Scene n" and the count of
// scenes. Gaps aren't filled: 1 and 3 give 4. A lone "Front" counts as one scene and gives 2.
TEST(SceneListEdits, NextSceneName) {
  const auto named = [](std::vector<std::string> names) {
    SceneList scenes;
    for (std::string& name : names) scenes.push_back(model::Scene{.name = std::move(name)});
    return NextSceneName(scenes);
  };
  EXPECT_EQ(named({}), "Scene 1");
  EXPECT_EQ(named({"Scene 1", "Scene 3"}), "Scene 4");
  EXPECT_EQ(named({"Scene 2"}), "Scene 3");
  EXPECT_EQ(named({"Front"}), "Scene 2");
  EXPECT_EQ(named({"Scene 1", "Scene 2", "Scene 4"}), "Scene 5");
}

// The target is the scene's place in the finished list: moving "a" from 0 to 2 shifts "b" and "c"
// down and gives "bcad". Each call starts from the same unchanged "abcd".
TEST(SceneListEdits, MoveShiftsTheScenesBetween) {
  SceneList scenes;
  for (const char* name : {"a", "b", "c", "d"}) scenes.push_back(model::Scene{.name = name});
  const auto names = [](const SceneList& list) {
    std::string joined;
    for (const model::Scene& scene : list) joined += scene.name;
    return joined;
  };
  EXPECT_EQ(names(*MoveSceneInList(scenes, 0, 2)), "bcad");
  EXPECT_EQ(names(*MoveSceneInList(scenes, 3, 1)), "adbc");
  EXPECT_EQ(names(*MoveSceneInList(scenes, 1, 1)), "abcd");
  // Four scenes have places 0 to 3, so 4 is just past the end and gives no list.
  EXPECT_FALSE(MoveSceneInList(scenes, 1, 4).has_value());
}

}  // namespace
}  // namespace application::session_test
