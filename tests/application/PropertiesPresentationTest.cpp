/*
 * Checks how a selection becomes a properties record, how the material and layer lists are read
 * from a model, and when two caches reuse or rebuild their results. The description tests select
 * elements of a shared scene and look at the record that DescribeSelection returns. The cache
 * tests build on the same fixture and compare pointers between calls: an equal pointer means a
 * kept result, a different one a rebuilt result. In between they change the selection, the model
 * or the path, one at a time, to show which results depend on which input.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "RelatedScene.h"
#include "application/presentation/ModelLists.h"
#include "application/presentation/PresentationCache.h"
#include "application/presentation/PropertiesPresentation.h"
#include "application/selection/SelectionFacts.h"
#include "foundation/units/LengthFormat.h"

namespace application::test {
namespace {

using Elements = std::vector<model::DrawingElement>;
using Flag = PropertiesPresentation::FlagState;

// GoogleTest constructs a new fixture for each test, so a test may commit operations on the scene
// without affecting the others.
class PropertiesPresentationTest : public ::testing::Test {
 protected:
  // Selects under the root path, so it suits elements that lie directly in the root. A face inside
  // a group needs the group's own path, as in ElementsMeasureInTheWorldUnderTheirContext.
  PropertiesPresentation Describe(const Elements& elements) const {
    return DescribeSelection(scene_.model, Selecting(scene_.Root(), elements).selection);
  }
  // Formats with the model's own unit settings, so the expected texts don't depend on which units
  // the scene uses.
  std::string Length(double meters) const { return units::FormatLength(meters, scene_.model.GetUnitSettings()); }

  RelatedScene scene_ = BuildRelatedScene();
};

TEST_F(PropertiesPresentationTest, TitleLayerFlagsAndMaterialFollowTheSelection) {
  const RelatedScene& s = scene_;
  struct Row {
    const char* name;
    Elements elements;
    std::string title;
    // 0 stands for no layer and 1 for the first layer in the list; there is no value when nothing
    // is selected or the elements disagree.
    std::optional<uint64_t> layer;
    // A lone edge and a guide have no material entry at all, while two unpainted edges report the
    // default material.
    std::optional<std::string> material;
    // The flags are present only if every selected element is an edge; one face among them is
    // enough to drop them.
    bool edge_flags;
  };
  // For example, strip[0] is red while strip[1] and bottom[0] are unpainted, so that row expects
  // "Multiple Materials", and its mixed kinds make the title "3 Entities" instead of naming one
  // kind.
  const std::vector<Row> rows{
      {"empty", {}, "", std::nullopt, std::nullopt, false},
      {"one edge", {s.bottom[0]}, "1 Edge", 0, std::nullopt, true},
      {"edges on no layer", {s.bottom[0], s.top[0]}, "2 Edges", 0, "Default Material", true},
      {"faces and an edge", {s.strip[0], s.strip[1], s.bottom[0]}, "3 Entities", 0, "Multiple Materials", false},
      {"painted faces alike", {s.strip[0], s.red_face}, "2 Faces", 0, "red", false},
      {"on the hidden layer", {s.layer_tail, s.layered_red_face}, "2 Entities", 1, "Multiple Materials", false},
      {"layers disagree", {s.layer_tail, s.bottom[0]}, "2 Edges", std::nullopt, "Default Material", true},
      {"guides only", {s.guide}, "1 Guide", 0, std::nullopt, false},
      {"one group", {s.plain_group}, "1 Group", 0, "Default Material", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const PropertiesPresentation record = Describe(row.elements);
    EXPECT_EQ(record.count, row.elements.size());
    EXPECT_EQ(record.title, row.title);
    EXPECT_EQ(record.layer_position, row.elements.empty() ? std::nullopt : row.layer);
    // Reduces the material to an optional name, so a missing material compares equal to nullopt
    // without being dereferenced.
    EXPECT_EQ(record.material ? std::optional(record.material->name) : std::nullopt, row.material);
    EXPECT_EQ(record.edge_flags.has_value(), row.edge_flags);
  }
}

TEST_F(PropertiesPresentationTest, EdgeFlagsCountSoftAndSmoothEdges) {
  const RelatedScene& s = scene_;
  // The verticals at x = 1 and 2 are soft and smooth and bottom[0] is neither, so two of three
  // edges carry each flag, which gives kSome. Without bottom[0] the same two edges give kAll.
  const PropertiesPresentation mixed = Describe({s.verticals[1], s.verticals[2], s.bottom[0]});
  ASSERT_TRUE(mixed.edge_flags.has_value());
  EXPECT_EQ(mixed.edge_flags->soft, Flag::kSome);
  EXPECT_EQ(mixed.edge_flags->smooth, Flag::kSome);
  const PropertiesPresentation soft = Describe({s.verticals[1], s.verticals[2]});
  EXPECT_EQ(soft.edge_flags->soft, Flag::kAll);
  EXPECT_EQ(Describe({s.bottom[0]}).edge_flags->smooth, Flag::kNone);
}

TEST_F(PropertiesPresentationTest, SingleElementsCarryTheirDetails) {
  const RelatedScene& s = scene_;
  const PropertiesPresentation edge = Describe({s.bottom[0]});
  // Stops the test on another alternative, where std::get would throw.
  ASSERT_TRUE(std::holds_alternative<PropertiesPresentation::EdgeDetails>(edge.details));
  // bottom[0] runs from (0, 0, 0) to (1, 0, 0), so its length and its width along x are both 1.
  EXPECT_EQ(std::get<PropertiesPresentation::EdgeDetails>(edge.details).length, Length(1));
  EXPECT_FALSE(edge.material.has_value());
  ASSERT_TRUE(edge.dimensions.has_value());
  EXPECT_EQ(edge.dimensions->width, Length(1));

  const PropertiesPresentation face = Describe({s.red_face});
  ASSERT_TRUE(std::holds_alternative<PropertiesPresentation::FaceDetails>(face.details));
  EXPECT_EQ(face.material->name, "red");
  EXPECT_EQ(face.material->color, (model::Color{1, 0, 0, 1}));

  // This group has no name of its own, so the definition's name has to be reported separately. Its
  // definition holds no geometry and therefore can't be solid.
  const PropertiesPresentation group = Describe({s.empty_group});
  const auto* details = std::get_if<PropertiesPresentation::GroupDetails>(&group.details);
  ASSERT_NE(details, nullptr);
  EXPECT_EQ(details->name, "");
  EXPECT_EQ(details->definition_name, "empty");
  EXPECT_FALSE(details->solid.IsSolid());
  EXPECT_FALSE(group.single_component_instance);

  const PropertiesPresentation guide = Describe({s.guide});
  EXPECT_TRUE(std::holds_alternative<PropertiesPresentation::GuideDetails>(guide.details));
  EXPECT_FALSE(guide.dimensions.has_value());

  const PropertiesPresentation plane = Describe({s.section_plane});
  const auto* section = std::get_if<PropertiesPresentation::SectionPlaneDetails>(&plane.details);
  ASSERT_NE(section, nullptr);
  EXPECT_EQ(section->name, "cut");
  EXPECT_TRUE(section->active);
}

TEST_F(PropertiesPresentationTest, ElementsMeasureInTheWorldUnderTheirContext) {
  const RelatedScene& s = scene_;
  // The path leads into the group that is moved by (10, 0, 0). A translation shifts the face
  // without resizing it, so the width stays 1, and the flat face has height 0.
  const PropertiesPresentation face = DescribeSelection(s.model, Selecting(s.Into(s.moved), {s.moved_face}).selection);
  ASSERT_TRUE(face.dimensions.has_value());
  EXPECT_EQ(face.dimensions->width, Length(1));
  EXPECT_EQ(face.dimensions->height, Length(0));
}

// An element erased after it was selected stays listed until the selection is pruned; describing such a
// selection must not read the erased element's layer.
TEST_F(PropertiesPresentationTest, AnErasedElementStillListedIsSkipped) {
  const RelatedScene& s = scene_;
  // The selection is taken before the erase, so it still lists the loose edge between the two
  // elements that survive.
  const tools::EditContext context = Selecting(s.Root(), {s.layer_tail, s.loose_edge, s.layered_red_face});
  auto operation = scene_.model.BeginOperation("Erase");
  ASSERT_TRUE(operation.has_value());
  const model::Edge erased[] = {s.loose_edge};
  ASSERT_TRUE(scene_.model.GetRootEntities().EraseEdges(*operation, erased).has_value());
  ASSERT_TRUE(operation->Commit().has_value());
  // Makes sure that the handle is really stale; otherwise the checks below would prove nothing
  // about erased elements.
  ASSERT_FALSE(s.loose_edge.IsValid());

  const PropertiesPresentation record = DescribeSelection(scene_.model, context.selection);
  // The count and the title still include the erased edge. The layer comes from the two survivors,
  // both on the hidden layer at position 1; the loose edge was on no layer, so counting it would
  // have left no common layer.
  EXPECT_EQ(record.count, 3u);
  EXPECT_EQ(record.title, "3 Entities");
  EXPECT_EQ(record.layer_position, 1u);
  EXPECT_FALSE(record.edge_flags.has_value());
}

TEST_F(PropertiesPresentationTest, TheListsFollowTheModelsOrder) {
  // The scene adds one material and one layer, so the sizes of 1 also show that the default
  // material and "no layer" get no entries in the lists.
  const std::vector<MaterialPresentation> materials = DescribeMaterials(scene_.model);
  ASSERT_EQ(materials.size(), 1u);
  EXPECT_EQ(materials[0].id, MaterialIdOf(scene_.model, scene_.red));
  EXPECT_EQ(materials[0].name, "red");
  EXPECT_EQ(materials[0].texture, nullptr);
  const std::vector<LayerPresentation> layers = DescribeLayers(scene_.model);
  ASSERT_EQ(layers.size(), 1u);
  EXPECT_EQ(layers[0].layer, scene_.hidden_layer);
  EXPECT_EQ(layers[0].name, "Hidden");
  EXPECT_FALSE(layers[0].visible);
}

class PresentationCacheTest : public PropertiesPresentationTest {
 protected:
  // Starts from an empty state on each call, so a pointer that equals an earlier one can only have
  // come from the cache.
  PresentationState Present(const tools::EditContext& context) {
    PresentationState state;
    cache_.Present(state, &scene_.model, &context);
    return state;
  }
  // Adds a layer that no element uses, which changes the model but leaves the selected elements as
  // they were. The name serves both the operation and the layer.
  void Commit(const char* name) {
    auto operation = scene_.model.BeginOperation(name);
    ASSERT_TRUE(operation.has_value());
    ASSERT_TRUE(scene_.model.CreateLayer(*operation, name, {}).has_value());
    ASSERT_TRUE(operation->Commit().has_value());
  }

  PresentationCache cache_;
};

TEST_F(PresentationCacheTest, ListsFollowTheModelAndTheDescriptionTheSelection) {
  tools::EditContext context = Selecting(scene_.Root(), {scene_.strip[0]});
  const PresentationState first = Present(context);
  ASSERT_NE(first.properties, nullptr);
  EXPECT_EQ(first.model_revision, scene_.model.GetRevision());
  const PresentationState same = Present(context);
  EXPECT_EQ(same.properties, first.properties);
  EXPECT_EQ(same.layers, first.layers);

  // The same elements in another order are another selection.
  ASSERT_TRUE(context.selection.Apply({{scene_.strip[1], scene_.strip[0]}}, tools::SelectionMode::kReplace));
  const PresentationState reordered = Present(context);
  // Only the description depends on the selection, so the material and layer lists keep their
  // pointers here.
  EXPECT_NE(reordered.properties, first.properties);
  EXPECT_EQ(reordered.materials, first.materials);
  EXPECT_EQ(reordered.layers, first.layers);

  Commit("Layer");
  const PresentationState edited = Present(context);
  // The description is rebuilt after a commit even though the new layer has nothing to do with the
  // selected faces.
  EXPECT_NE(edited.properties, reordered.properties);
  EXPECT_NE(edited.layers, reordered.layers);
  EXPECT_EQ(edited.layers->size(), 2u);
  ASSERT_TRUE(scene_.model.Undo().has_value());
  const PresentationState undone = Present(context);
  // Undo counts as a further change: the list is built again and is back to the one layer of the
  // scene.
  EXPECT_NE(undone.layers, edited.layers);
  EXPECT_EQ(undone.layers->size(), 1u);
}

TEST_F(PresentationCacheTest, NoModelForgetsEverythingAndAnotherModelRebuilds) {
  const tools::EditContext context = Selecting(scene_.Root(), {scene_.strip[0]});
  const PresentationState first = Present(context);
  PresentationState untouched;
  // Without a model the state keeps its defaults, and the cache drops what it held, so presenting
  // the first context again yields a new description.
  cache_.Present(untouched, nullptr, nullptr);
  EXPECT_EQ(untouched.properties, nullptr);
  EXPECT_EQ(untouched.model_revision, 0u);
  EXPECT_NE(Present(context).properties, first.properties);

  // A second model, whatever its revision, is another model.
  RelatedScene other = BuildRelatedScene();
  const tools::EditContext other_context = Selecting(other.Root(), {other.strip[0]});
  // Puts the first model back into the cache, so that the next call has to switch directly from
  // one model to the other.
  const PresentationState before = Present(context);
  PresentationState state;
  cache_.Present(state, &other.model, &other_context);
  EXPECT_NE(state.layers, before.layers);
  // Both scenes have a layer with the same name, so the handle is what tells whose list this is.
  EXPECT_EQ(state.layers->front().layer, other.hidden_layer);
}

TEST_F(PresentationCacheTest, SelectionFactsAreKeptUntilTheModelTheSelectionOrThePathChanges) {
  SelectionFactsCache facts;
  tools::EditContext context = Selecting(scene_.Root(), {scene_.strip[0], scene_.bottom[0]});
  const SelectionFacts* first = &facts.Get(scene_.model, context);
  EXPECT_EQ(first->summary, "1 face, 1 edge");
  EXPECT_TRUE(first->in_context && first->has_bounds && first->can_make_faces);
  // Copied out so that later results can be compared with it after further calls to Get.
  const auto shared = first->selection;
  EXPECT_EQ(facts.Get(scene_.model, context).selection, shared);

  // This was the only selected edge. The face that remains isn't enough to make faces from, so
  // can_make_faces turns false.
  ASSERT_TRUE(context.selection.Remove(scene_.bottom[0]));
  EXPECT_EQ(facts.Get(scene_.model, context).summary, "1 face");
  EXPECT_FALSE(facts.Get(scene_.model, context).can_make_faces);

  Commit("Layer");
  EXPECT_NE(facts.Get(scene_.model, context).selection, shared);

  // Entering a group leaves the selection outside the path.
  context.path = scene_.Into(scene_.moved);
  EXPECT_FALSE(facts.Get(scene_.model, context).in_context);
}

}  // namespace
}  // namespace application::test
