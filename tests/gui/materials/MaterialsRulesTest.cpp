// The Materials window's rules without drawing: new names, export names, the list's height, when painting opens the
// window, the library's order, the grouping of drags, presets, opacity, proportions and the slot texts.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "application/materials/MaterialLibraryOrder.h"
#include "application/materials/PaintWatch.h"
#include "application/presentation/ModelLists.h"
#include "materials/EditorRules.h"
#include "materials/MaterialsRules.h"
#include "model/ModelBuilder.h"

namespace gui::detail {
namespace {

using application::CategoryTitle;
using application::LibraryDisplayOrder;
using application::PaintWatch;

// Rows of a model holding materials of these names.
std::vector<application::MaterialPresentation> RowsNamed(std::initializer_list<const char*> names) {
  // Goes through a real model and DescribeMaterials, the same call that fills the panel's rows in
  // the window tests, so the naming rule is tried on rows of that kind.
  model::ModelBuilder builder;
  for (const char* name : names) builder.AddMaterial(name, {1, 1, 1, 1});
  auto model = builder.Build();
  // EXPECT and not ASSERT: the fatal macros return without a value, which a function returning a
  // vector can't do.
  EXPECT_TRUE(model.has_value());
  return application::DescribeMaterials(*model);
}

// The bare word is tried first, then numbers from 2 upwards, and the first gap wins: with
// "Material" and "Material 3" taken, the result is "Material 2", not "Material 4".
TEST(MaterialsRulesTest, NewMaterialTakesTheFirstFreeName) {
  // The brace lists behind the initializer_list members live as long as the array itself, so the
  // loop may still read them.
  const struct {
    std::initializer_list<const char*> taken;
    std::string name;
  } cases[] = {
      {{}, "Material"},
      {{"Material"}, "Material 2"},
      {{"Material", "Material 2"}, "Material 3"},
      {{"Material 2"}, "Material"},
      // Byte comparison: other spellings do not take the name.
      {{"material", "Material ", "Material2"}, "Material"},
      {{"Material", "Material 3"}, "Material 2"},
  };
  for (const auto& [taken, name] : cases) {
    // Only the first taken name labels a failure. The size check is needed because an empty list
    // has no first element to read.
    EXPECT_EQ(FreeMaterialName(RowsNamed(taken)), name) << (taken.size() ? *taken.begin() : "none");
  }
}

// Each forbidden byte becomes one underscore, so nine of them give nine underscores; control bytes
// count as forbidden, while UTF-8 bytes pass unchanged. An empty name gets a substitute before the
// extension is added, and ".." merely gains the extension.
TEST(MaterialsRulesTest, ExportNameReplacesBytesNoFileNameMayHold) {
  // The string with control bytes gives its length: 3 letters, a tab, 4 letters and \x01 make 9
  // bytes.
  const struct {
    std::string name;
    std::string file;
  } cases[] = {
      {"a/b:c", "a_b_c.qvmat"},
      {"", "Unnamed material.qvmat"},
      {"<>:\"/\\|?*", "_________.qvmat"},
      {std::string("tab\there\x01", 9), "tab_here_.qvmat"},
      {"Eiche \xC3\xA4lt", "Eiche \xC3\xA4lt.qvmat"},
      {"..", "...qvmat"},
  };
  for (const auto& [name, file] : cases) EXPECT_EQ(ExportFileName(name), file) << name;
}

// With room for two minimums, the height is the fraction of the available space, held between the
// minimum and what leaves the editor its own minimum: 400 * 0.9 = 360 is cut to 400 - 100 = 300,
// and 400 * 0.1 = 40 is raised to 100. A larger at_least raises the lower bound, but the result
// stays within the available space: 200 asked of 150 gives 150.
TEST(MaterialsRulesTest, ListHeightKeepsBothMinimumsOrTheListsFirst) {
  const struct {
    float available, minimum, fraction, at_least, height;
  } cases[] = {
      {400, 100, 0.5f, 0, 200},
      {400, 100, 0.1f, 0, 100},
      {400, 100, 0.9f, 0, 300},
      {400, 100, 0.6f, 0, 240},
      // Less than twice the minimum: the list keeps its rows, whatever the divider says, and the editor scrolls.
      {150, 100, 0.9f, 0, 100},
      {150, 100, 0.0f, 0, 100},
      {199, 100, 0.5f, 0, 100},
      {80, 100, 0.5f, 0, 80},
      {0, 100, 0.5f, 0, 0},
      {200, 100, 1.0f, 0, 100},
      // A short docked pane whose actions take much of it: the list keeps half the panel, as far as there is room.
      {150, 100, 0.5f, 140, 140},
      {150, 100, 0.5f, 200, 150},
      {400, 100, 0.1f, 150, 150},
      {400, 100, 0.9f, 150, 300},
  };
  for (const auto& [available, minimum, fraction, at_least, height] : cases) {
    EXPECT_FLOAT_EQ(MaterialListHeight(available, minimum, fraction, at_least), height)
        << available << " " << fraction << " " << at_least;
  }
}

// Supplies two materials with distinct ids. The model is kept for the whole test because both
// helpers look the ids up in it.
class PaintWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    model::ModelBuilder builder;
    builder.AddMaterial("Oak", {0.5f, 0.3f, 0.1f, 1});
    builder.AddMaterial("Pine", {0.9f, 0.8f, 0.5f, 1});
    auto built = builder.Build();
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the helpers don't run
    // without a model.
    ASSERT_TRUE(built.has_value());
    model_ = std::make_unique<model::Model>(std::move(*built));
  }
  // Relies on the order of the AddMaterial calls in SetUp: Oak was added first and is expected at
  // index 0, Pine at index 1.
  [[nodiscard]] application::MaterialId Oak() const {
    return application::MaterialIdOf(*model_, model_->GetMaterials()[0]);
  }
  [[nodiscard]] application::MaterialId Pine() const {
    return application::MaterialIdOf(*model_, model_->GetMaterials()[1]);
  }
  std::unique_ptr<model::Model> model_;
};

// One watch sees all the steps, and each reaction depends on the step before it, so the rows can't
// be reordered or removed singly. A new material serial opens and focuses even with the tool off;
// a changed colour or material under the same serial opens only while the tool is active. A new
// model serial suppresses both, although the material serial rose from 3 to 4 in that step.
TEST_F(PaintWatchTest, OpensWhenPaintingStartsOrItsMaterialChangesAndFocusesOnAPick) {
  using Observed = PaintWatch::Observed;
  using Reaction = PaintWatch::Reaction;
  PaintWatch watch;
  const model::Color red{1, 0, 0, 1};
  const struct {
    const char* what;
    Observed now;
    // An empty reaction means neither open nor focus. The first frame expects one, since there is
    // nothing earlier to compare it with.
    Reaction reaction;
  } steps[] = {
      {"first frame, no tool", {.tool_active = false, .material_serial = 1, .model_serial = 7}, {}},
      {"the Paint tool starts", {.tool_active = true, .material_serial = 1, .model_serial = 7}, {.open = true}},
      {"nothing changes", {.tool_active = true, .material_serial = 1, .model_serial = 7}, {}},
      {"a colour while painting",
       {.tool_active = true, .color = red, .material_serial = 1, .model_serial = 7},
       {.open = true}},
      {"the same colour", {.tool_active = true, .color = red, .material_serial = 1, .model_serial = 7}, {}},
      {"a picked material",
       {.tool_active = true, .material = Oak(), .material_serial = 2, .model_serial = 7},
       {.open = true, .focus = true}},
      {"another material, same serial",
       {.tool_active = true, .material = Pine(), .material_serial = 2, .model_serial = 7},
       {.open = true}},
      {"tool off", {.tool_active = false, .material = Pine(), .material_serial = 2, .model_serial = 7}, {}},
      {"material changes without the tool",
       {.tool_active = false, .material = Oak(), .material_serial = 2, .model_serial = 7},
       {}},
      {"assigned again without the tool",
       {.tool_active = false, .material = Oak(), .material_serial = 3, .model_serial = 7},
       {.open = true, .focus = true}},
      {"another model", {.tool_active = false, .material = Oak(), .material_serial = 4, .model_serial = 8}, {}},
      {"cleared", {.tool_active = false, .material_serial = 5, .model_serial = 8}, {}},
  };
  // The label names the failing step; a failure there can also make later steps fail, since they
  // share the watch.
  for (const auto& [what, now, reaction] : steps) EXPECT_EQ(watch.Observe(now), reaction) << what;
}

// The result holds indices into the entry list, not entries. For "", Wood, "", Stone, Wood the
// groups are {0, 2}, {1, 4} and {3}, giving 0, 2, 1, 4, 3; inside a group the original order
// stays.
TEST(MaterialsRulesTest, LibraryGroupsByFirstOccurrenceOfEachCategory) {
  // Sets the category alone and leaves the other entry fields at their defaults, as the order is
  // expected to depend on nothing else.
  const auto entries = [](std::initializer_list<const char*> categories) {
    std::vector<materiallibrary::LibraryEntry> list;
    for (const char* category : categories) list.push_back({.category = category});
    return list;
  };
  const struct {
    std::vector<materiallibrary::LibraryEntry> entries;
    std::vector<size_t> order;
  } cases[] = {
      {entries({"A", "B", "A"}), {0, 2, 1}},
      {entries({"", "Wood", "", "Stone", "Wood"}), {0, 2, 1, 4, 3}},
      {entries({}), {}},
      {entries({"C", "C", "C"}), {0, 1, 2}},
  };
  for (const auto& [list, order] : cases) EXPECT_EQ(LibraryDisplayOrder(list), order);
  // The empty category gets its title just for display. In the ordering it is a group like the
  // others and comes first if it occurs first.
  EXPECT_EQ(CategoryTitle(""), "Other");
  EXPECT_EQ(CategoryTitle("Wood"), "Wood");
}

// A change continues the last edit when the same control is still held since that edit. Holding
// still for a frame doesn't end the drag, but a release or a change of another control does.
TEST(MaterialsRulesTest, OneDragIsOneEditAndAControlLetGoStartsAnew) {
  ContinuousEdit edit;
  // Each step: a change (or none) of a control, held or not, and whether the change continues the last edit.
  const struct {
    // In rows without a change, the continues value is not checked.
    bool changed;
    uint32_t control;
    bool held;
    bool continues;
  } steps[] = {
      {true, 1, true, false},
      {true, 1, true, true},
      {false, 1, true, false},
      {true, 1, true, true},
      {false, 1, false, false},  // let go
      {true, 1, true, false},
      {true, 2, true, false},
      {true, 2, true, true},
      // Typed values (button up) each start an edit.
      {true, 3, false, false},
      {true, 3, false, false},
  };
  for (size_t index = 0; index < std::size(steps); ++index) {
    const auto& step = steps[index];
    if (step.changed) {
      EXPECT_EQ(edit.Change(step.control, step.held), step.continues) << index;
    } else {
      // Frames without a change must be reported too: this is how the edit learns that control 1
      // was let go, so that the next change of it starts a new edit.
      edit.NoChange(step.control, step.held);
    }
  }
}

// These rules share a test because each is a plain function of its arguments, with no state
// between the calls.
TEST(MaterialsRulesTest, PresetsOpacityAndProportions) {
  EXPECT_EQ(MatchingPreset(0.0, 0.5), 1u);
  EXPECT_EQ(MatchingPreset(1.0, 0.05), 4u);
  // nextafter gives the smallest double above 0.5, so this pins the preset match to exact values
  // with no tolerance.
  EXPECT_EQ(MatchingPreset(0.0, std::nextafter(0.5, 1.0)), std::nullopt);
  EXPECT_EQ(MatchingPreset(0.5, 0.5), std::nullopt);

  // Alpha outside 0 to 1 is clamped before it is shown: 1.5 reads as 100 percent and -0.2 as 0.
  const struct {
    float alpha;
    double percent;
  } opacities[] = {{0.5f, 50}, {1.0f, 100}, {1.5f, 100}, {0.0f, 0}, {-0.2f, 0}};
  for (const auto& [alpha, percent] : opacities) EXPECT_DOUBLE_EQ(OpacityPercent(alpha), percent) << alpha;

  using Pixels = std::optional<std::array<int32_t, 2>>;
  // The image is 2048 / 1024 = 2 times as wide as high. A repeat of 2 x 1.0099 is about 1 percent
  // off and passes, 2 x 1.02 is about 2 percent off and fails. Without a pixel size there is
  // nothing to compare, and the answer is false.
  const struct {
    double width, height;
    Pixels pixels;
    bool keeps;
  } repeats[] = {
      {2, 1, Pixels{{2048, 1024}}, true},
      {2, 1.0099, Pixels{{2048, 1024}}, true},
      {2, 1.02, Pixels{{2048, 1024}}, false},
      {1, 1, Pixels{{2048, 1024}}, false},
      {2, 1, std::nullopt, false},
  };
  for (const auto& [width, height, pixels, keeps] : repeats) {
    EXPECT_EQ(RepeatKeepsProportions(width, height, pixels), keeps) << width << " x " << height;
  }
}

// No slot index means the color image, and the flag selects the last line: choose a file when the
// slot is empty, replace when it is filled.
TEST(MaterialsRulesTest, SlotTextsAndTheTextureSetMessage) {
  EXPECT_EQ(SlotTooltip(std::nullopt, false),
            "Color image\nA photo or pattern that repeats across the surface. The color tints it; white shows it "
            "unchanged.\nClick to choose an image file.");
  EXPECT_EQ(SlotTooltip(1u, true),
            "Roughness image\nGrayscale, white where the surface is matte and black where it is polished. It "
            "replaces the Roughness value.\nClick to replace it.");
  // An index with no text of its own falls back to a generic title, and its description stays
  // empty, hence the two line breaks in a row.
  EXPECT_EQ(SlotTooltip(7u, true), "Map image\n\nClick to replace it.");
  const std::array<std::string_view, 3> names{"Metallic", "Roughness", "Normal"};
  EXPECT_EQ(TextureSetMessage(names),
            "Also added the matching images from its texture set: Metallic, Roughness, Normal.");
  // No added images give an empty text, not a sentence that ends in a bare colon.
  EXPECT_EQ(TextureSetMessage({}), "");
}

}  // namespace
}  // namespace gui::detail
