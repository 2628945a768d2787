// Tests of erasing edges with the healing of the faces around them.
#include <gtest/gtest.h>

#include <algorithm>
#include <expected>
#include <set>
#include <string>
#include <vector>

#include "HealingTestSupport.h"
#include "model/Face.h"
#include "topology/detail/FaceHealing.h"

namespace model::test {
namespace {

using detail::FaceRecord;
using detail::PluginDataMap;

class FaceHealingTest : public TopologyTest {
 protected:
  // Erases the edges in an operation of their own, which is committed whatever the outcome.
  std::expected<std::vector<EntityId>, ModelError> Erase(const std::vector<EntityId>& edges) {
    auto operation = model_.BeginOperation("Erase");
    EXPECT_TRUE(operation.has_value());
    auto result = detail::HealFacesAfterEdgeErasure(State(), 0, operation->GetToken(), edges);
    EXPECT_TRUE(operation->Commit().has_value());
    ExpectValidModel(model_);
    return result;
  }

  const FaceRecord& FaceOf(EntityId face) { return Read<FaceRecord>(face); }

  // The edges of the face's loops, each loop as a set.
  std::vector<std::set<EntityId>> LoopEdgeSets(EntityId face) {
    std::vector<std::set<EntityId>> loops;
    for (const EntityId loop : FaceOf(face).loops) {
      std::set<EntityId>& edges = loops.emplace_back();
      for (const EntityId use : Read<detail::LoopRecord>(loop).edge_uses) {
        edges.insert(Read<detail::EdgeUseRecord>(use).edge);
      }
    }
    return loops;
  }

  double NormalZ(EntityId face) { return Face(model_.GetState(), face).GetNormal().value().z; }

  // The faces that were not there before.
  std::vector<EntityId> NewFaces(const std::vector<EntityId>& before) {
    std::vector<EntityId> made;
    for (const EntityId face : Root().faces) {
      if (std::find(before.begin(), before.end(), face) == before.end()) made.push_back(face);
    }
    return made;
  }
};

// Two faces side by side in z = 0 sharing the edge from (0, 0) to (0, 1): the left one `left_width` wide, the right
// one `right_width`, each counter-clockwise seen from +z unless flipped, with attributes of their own.
TEST_F(FaceHealingTest, CoplanarFacesAcrossAnErasedEdgeBecomeOneWithTheLargerFacesAttributes) {
  struct Case {
    std::string name;
    double left_width;
    double right_width;
    bool left_flipped;
    bool right_flipped;
    bool left_wins;
  };
  const std::vector<Case> cases{
      {"the larger face gives its attributes", 1, 2, false, false, false},
      {"areas equal within a relative 1e-9 go to the lower id", 1, 1 + 1e-12, false, false, true},
      {"opposite facings: the merged face faces like the larger (up)", 1, 2, true, false, false},
      {"opposite facings: the merged face faces like the larger (down)", 2, 1, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model_ = Model();
    Mesh mesh;
    EntityId materials[2];
    EntityId layers[2];
    Write([&](MutationWriter& writer) {
      MeshFace left{{0, 1, 2, 3}};
      MeshFace right{{1, 4, 5, 2}};
      if (c.left_flipped) std::reverse(left[0].begin(), left[0].end());
      if (c.right_flipped) std::reverse(right[0].begin(), right[0].end());
      mesh = WriteMesh(writer,
                       {{-c.left_width, 0, 0},
                        {0, 0, 0},
                        {0, 1, 0},
                        {-c.left_width, 1, 0},
                        {c.right_width, 0, 0},
                        {c.right_width, 1, 0}},
                       {left, right});
      const PluginDataMap data[2]{{{"a", "left"}, {"b", "left"}}, {{"b", "right"}, {"c", "right"}}};
      for (int side = 0; side < 2; ++side) {
        materials[side] = writer.Create(EntityType::kMaterial, detail::MaterialRecord{});
        writer.SetMember(0, ListNumber::kMaterials, materials[side], true);
        layers[side] = writer.Create(EntityType::kLayer, detail::LayerRecord{});
        writer.SetMember(0, ListNumber::kLayers, layers[side], true);
        FaceRecord& face = writer.Edit(mesh.faces[side]).payload.Get<FaceRecord>();
        face.attributes.Set(&detail::FaceAttributes::material, materials[side]);
        face.attributes.Set(&detail::FaceAttributes::layer, layers[side]);
        face.hidden = side == 1;
        face.attributes.Set(&detail::FaceAttributes::uv_transform, UvTransform{1, 0, double(side), 0, 1, 0, 0, 0, 1});
        face.attributes.Set(&detail::FaceAttributes::plugin_data, detail::SharedPluginData::Make(data[side]));
      }
    });
    const EntityId shared = mesh.Edge(1, 2);
    const int winner = c.left_wins ? 0 : 1;
    const FaceRecord expected = FaceOf(mesh.faces[winner]);
    const double expected_z = NormalZ(mesh.faces[winner]);

    const auto vertices = Erase({shared, shared});
    ASSERT_TRUE(vertices.has_value()) << vertices.error().message;
    EXPECT_EQ(*vertices, (std::vector<EntityId>{mesh.vertices[1], mesh.vertices[2]}));
    EXPECT_TRUE(Record(shared).deleted);
    EXPECT_FALSE(Record(mesh.vertices[1]).deleted);

    ASSERT_EQ(Root().faces.size(), 1u);
    const EntityId merged = Root().faces[0];
    EXPECT_EQ(LoopEdgeSets(merged),
              (std::vector<std::set<EntityId>>{{mesh.Edge(0, 1), mesh.Edge(2, 3), mesh.Edge(3, 0), mesh.Edge(1, 4),
                                                mesh.Edge(4, 5), mesh.Edge(5, 2)}}));
    const FaceRecord& face = FaceOf(merged);
    EXPECT_EQ(face.attributes->material, expected.attributes->material);
    EXPECT_EQ(face.attributes->layer, expected.attributes->layer);
    EXPECT_EQ(face.hidden, expected.hidden);
    EXPECT_EQ(face.attributes->uv_transform, expected.attributes->uv_transform);
    const PluginDataMap merged_data{{"a", "left"}, {"b", c.left_wins ? "left" : "right"}, {"c", "right"}};
    EXPECT_EQ(*face.attributes->plugin_data, merged_data);
    EXPECT_GT(NormalZ(merged) * expected_z, 0);
  }
}

TEST_F(FaceHealingTest, AnEmptyListChangesAndNotesNothing) {
  Write([&](MutationWriter& writer) { WriteMesh(writer, Rectangle(0, 0, 1, 1), {{{0, 1, 2, 3}}}); });
  const StateSnapshot before = Snapshot(State());
  auto operation = model_.BeginOperation("Erase nothing");
  const auto vertices = detail::HealFacesAfterEdgeErasure(State(), 0, operation->GetToken(), {});
  ASSERT_TRUE(vertices.has_value());
  EXPECT_TRUE(vertices->empty());
  EXPECT_EQ(State().history.active->categories, ChangeCategory::kNone);
  EXPECT_EQ(FirstDifference(before, Snapshot(State())), "");
}

// A unit cube: erasing an edge removes the two faces that met there (they lie in different planes, so neither
// closes again) and leaves the other four as they were.
TEST_F(FaceHealingTest, FacesOfDifferentPlanesAtAnErasedEdgeAreRemovedNotHealed) {
  Mesh cube;
  Write([&](MutationWriter& writer) {
    cube = WriteMesh(writer, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
                     {{{0, 3, 2, 1}}, {{4, 5, 6, 7}}, {{0, 1, 5, 4}}, {{1, 2, 6, 5}}, {{2, 3, 7, 6}}, {{3, 0, 4, 7}}});
  });
  const StateSnapshot before = Snapshot(State());
  const auto vertices = Erase({cube.Edge(0, 1)});
  ASSERT_TRUE(vertices.has_value());
  EXPECT_EQ(*vertices, (std::vector<EntityId>{cube.vertices[0], cube.vertices[1]}));
  EXPECT_EQ(Root().faces, (detail::IdList{cube.faces[1], cube.faces[3], cube.faces[4], cube.faces[5]}));
  for (const EntityId kept : Root().faces) EXPECT_EQ(Record(kept), before.records[kept.GetValue()]);
}

// Three unit squares in a row, A | B | C, and a square hole in B with a face of its own. Erasing A | B makes one face
// of A and B that keeps the hole; C and the hole's face, coplanar and connected as they are, stay untouched.
TEST_F(FaceHealingTest, UntouchedFacesAndHolesSurviveTheHeal) {
  Mesh mesh;
  Write([&](MutationWriter& writer) {
    mesh = WriteMesh(writer,
                     {{0, 0, 0},
                      {1, 0, 0},
                      {2, 0, 0},
                      {3, 0, 0},
                      {3, 1, 0},
                      {2, 1, 0},
                      {1, 1, 0},
                      {0, 1, 0},
                      {1.25, 0.25, 0},
                      {1.75, 0.25, 0},
                      {1.75, 0.75, 0},
                      {1.25, 0.75, 0}},
                     {{{0, 1, 6, 7}}, {{1, 2, 5, 6}, {11, 10, 9, 8}}, {{2, 3, 4, 5}}, {{8, 9, 10, 11}}});
  });
  const StateSnapshot before = Snapshot(State());
  const std::vector<EntityId> faces_before = Root().faces.ToVector();
  ASSERT_TRUE(Erase({mesh.Edge(1, 6)}).has_value());

  const std::vector<EntityId> made = NewFaces(faces_before);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(LoopEdgeSets(made[0]),
            (std::vector<std::set<EntityId>>{
                {mesh.Edge(0, 1), mesh.Edge(1, 2), mesh.Edge(2, 5), mesh.Edge(5, 6), mesh.Edge(6, 7), mesh.Edge(7, 0)},
                {mesh.Edge(8, 9), mesh.Edge(9, 10), mesh.Edge(10, 11), mesh.Edge(11, 8)}}));
  EXPECT_EQ(Root().faces, (detail::IdList{mesh.faces[2], mesh.faces[3], made[0]}));
  for (const EntityId kept : {mesh.faces[2], mesh.faces[3]}) EXPECT_EQ(Record(kept), before.records[kept.GetValue()]);
}

// Two faces separated by a bent chain of two edges that form an arc: erasing one of them erases the whole arc, and
// the faces heal into the rectangle around them.
TEST_F(FaceHealingTest, ErasingOneSegmentOfACurveErasesTheWholeCurve) {
  Mesh mesh;
  EntityId arc;
  Write([&](MutationWriter& writer) {
    mesh = WriteMesh(writer, {{0, 0, 0}, {1, 0, 0}, {1.2, 0.5, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}},
                     {{{0, 1, 2, 3, 4}}, {{1, 5, 6, 3, 2}}});
    arc = WriteCurve(writer, std::vector<EntityId>{mesh.Edge(1, 2), mesh.Edge(2, 3)}, true);
  });
  const auto vertices = Erase({mesh.Edge(2, 3)});
  ASSERT_TRUE(vertices.has_value());
  EXPECT_EQ(*vertices, (std::vector<EntityId>{mesh.vertices[1], mesh.vertices[2], mesh.vertices[3]}));
  EXPECT_TRUE(Record(arc).deleted);
  EXPECT_TRUE(Record(mesh.Edge(1, 2)).deleted);
  ASSERT_EQ(Root().faces.size(), 1u);
  EXPECT_EQ(LoopEdgeSets(Root().faces[0]).front().size(), 6u);
}

// A face whose outer loop leaves its plane shares an edge with a flat one: both lose their boundary and go.
TEST_F(FaceHealingTest, ANonPlanarFaceIsDeletedAndNeverRebuilt) {
  Mesh mesh;
  Write([&](MutationWriter& writer) {
    mesh = WriteMesh(writer, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0.5}, {2, 1, 0}},
                     {{{0, 1, 2, 3}}, {{1, 4, 5, 2}}});
  });
  ASSERT_TRUE(Erase({mesh.Edge(1, 2)}).has_value());
  EXPECT_TRUE(Root().faces.empty());
}

// A big face and a small one inside it share the bottom-left corner's two edges; a loose edge cuts across the small
// one. Erasing the bottom edge leaves a region both faces cover, which fails the whole erasure, including the heal
// of a pair of faces at z = 5 that came first.
TEST_F(FaceHealingTest, OverlappingAffectedFacesFailAndLeaveTheModelAsItWas) {
  Mesh pair;
  Mesh overlap;
  Write([&](MutationWriter& writer) {
    pair = WriteMesh(writer, {{0, 0, 5}, {1, 0, 5}, {1, 1, 5}, {0, 1, 5}, {2, 0, 5}, {2, 1, 5}},
                     {{{0, 1, 2, 3}}, {{1, 4, 5, 2}}});
    overlap = WriteMesh(
        writer, {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {3, 3, 0}, {0, 3, 0}, {0, 1, 0}, {0, 0.5, 0}, {1, 0.5, 0}, {1, 1, 0}},
        {{{0, 1, 2, 3, 4, 5, 6}}, {{0, 1, 7, 8, 5, 6}}});
    WriteEdge(writer, overlap.vertices[6], overlap.vertices[7]);
  });
  const StateSnapshot before = Snapshot(State());
  const auto result = Erase({pair.Edge(1, 2), overlap.Edge(0, 1)});
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), ModelError(ModelError::kGeometry, "affected coplanar faces have overlapping interiors",
                                       {overlap.faces[0].GetValue(), overlap.faces[1].GetValue()}, {0}));
  EXPECT_EQ(FirstDifference(before, Snapshot(State())), "");
}

}  // namespace
}  // namespace model::test
