/*
 * Exercises SceneSelection as a small state machine fed once per call with a model id, its scene
 * names and the scene the camera shows. Follow answers whether the panel should open and updates
 * the position that Selected reports. Each test keeps one object through its calls, since the
 * outcome depends on what the previous call remembered.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "detail/ScenesPanel.h"

namespace gui::detail {
namespace {

using Names = std::vector<std::string>;

TEST(SceneSelectionTest, AnotherModelWithScenesOpensThePanelAndDropsTheSelection) {
  SceneSelection selection;
  EXPECT_FALSE(selection.Follow(1, Names{}, std::nullopt)) << "a model without scenes leaves the panel as it was";
  EXPECT_FALSE(selection.Follow(1, Names{"a"}, std::nullopt)) << "a scene added to the same model";
  selection.Select(0, "a");
  // Scene "a" is at position 0 in both models, so a match by name alone would wrongly keep it
  // selected; the changed id must drop it.
  EXPECT_TRUE(selection.Follow(2, Names{"a", "b"}, std::nullopt));
  EXPECT_EQ(selection.Selected(), std::nullopt);
  EXPECT_FALSE(selection.Follow(2, Names{"a", "b"}, std::nullopt));
}

TEST(SceneSelectionTest, TheSelectionFollowsTheCameraAndTheSelectedName) {
  struct Step {
    const char* what;
    Names names;
    std::optional<uint64_t> current;
    std::optional<uint64_t> selected;
  };
  // The rows form one sequence and can't be reordered. In the second row current stays 1, so the
  // selection follows "b" from 1 to 2 instead of jumping to "c".
  const Step steps[] = {
      {"the camera shows scene 1", {"a", "b", "c"}, 1, 1},
      {"moved to the end", {"a", "c", "b"}, 1, 2},
      {"the same scene still current, nothing new to follow", {"a", "c", "b"}, 1, 2},
      {"the camera shows another scene", {"a", "c", "b"}, 0, 0},
      {"a twin takes the front: the first of that name is taken", {"a", "a", "c", "b"}, 0, 0},
      {"the selected position now holds another name", {"c", "a", "b"}, 0, 1},
      {"deleted", {"c", "b"}, 0, std::nullopt},
      {"the camera shows a scene past the end", {"c", "b"}, 5, std::nullopt},
      {"the camera leaves the scenes", {"c", "b"}, std::nullopt, std::nullopt},
  };
  SceneSelection selection;
  selection.Follow(1, Names{"a", "b", "c"}, std::nullopt);
  for (const Step& step : steps) {
    selection.Follow(1, step.names, step.current);
    EXPECT_EQ(selection.Selected(), step.selected) << step.what;
  }
}

TEST(SceneSelectionTest, ARenamedSceneStaysSelectedAndAnEmptyNameIsFoundToo) {
  SceneSelection selection;
  selection.Follow(1, Names{"a", "b"}, std::nullopt);
  selection.Select(1, "b");
  // The new name must be known before the next Follow, or the search for "b" would find nothing.
  selection.Rename("bee");
  selection.Follow(1, Names{"a", "bee"}, std::nullopt);
  EXPECT_EQ(selection.Selected(), 1u);

  selection.Select(0, "");
  selection.Follow(1, Names{"x", "", ""}, std::nullopt);
  EXPECT_EQ(selection.Selected(), 1u);
}

}  // namespace
}  // namespace gui::detail
