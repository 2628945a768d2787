// Tests of geometry integration: placed copies split what they touch and are split by it, keep their attributes,
// plugin data and curves, stray faces go, and a refused integration leaves the model exactly as it was.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

#include "HealingTestSupport.h"
#include "model/Face.h"
#include "topology/detail/IntegrateGeometry.h"

namespace model::test {
namespace {

using detail::IntegrationMode;

// What a test places before integrating it: the ids to integrate, in order.
using Placement = std::function<std::vector<EntityId>(MutationWriter&)>;

// Each test writes existing geometry with Write, then places and integrates a copy through
// PlaceAndIntegrate, or through IntegratedIds when only the resulting ids matter.
class IntegrateGeometryTest : public TopologyTest {
 protected:
  // Places geometry and integrates it in one operation, as a copy does; commits and validates on success. A failed
  // integration must leave the model as the placement left it; the operation is then aborted. `before` receives
  // the model as it was right before the integration.
  std::expected<std::vector<DrawingElement>, ModelError> PlaceAndIntegrate(
      const Placement& place, IntegrationMode mode = IntegrationMode::kCopy, StateSnapshot* before = nullptr) {
    auto operation = model_.BeginOperation("Place");
    EXPECT_TRUE(operation.has_value());
    std::vector<DrawingElement> elements;
    {
      // The writer is finished and destroyed before the integration starts, while the operation
      // stays open, so that placement and integration are committed together.
      MutationWriter writer(State());
      for (const EntityId id : place(writer)) elements.emplace_back(model_.GetState(), id, Record(id).type);
      writer.Finish();
    }
    // Taken after the placement, so the comparison on failure covers the integration alone and not
    // the placed geometry.
    const StateSnapshot placed = Snapshot(State());
    if (before != nullptr) *before = placed;
    auto result = detail::IntegrateGeometry(model_.GetState(), 0, elements, mode);
    if (result) {
      EXPECT_TRUE(operation->Commit().has_value());
      ExpectValidModel(model_);
    } else {
      EXPECT_EQ(FirstDifference(placed, Snapshot(State())), "");
    }
    return result;
  }

  // The error message is read only when the expectation fails, since a successful result has no
  // error to read. On failure the list comes back empty, so callers check its size before
  // indexing.
  std::vector<EntityId> IntegratedIds(const Placement& place, IntegrationMode mode = IntegrationMode::kCopy) {
    auto result = PlaceAndIntegrate(place, mode);
    EXPECT_TRUE(result.has_value()) << result.error().message;
    std::vector<EntityId> ids;
    for (const DrawingElement& element : result.value_or(std::vector<DrawingElement>{})) ids.push_back(element.GetId());
    return ids;
  }

  const Point3& PositionOf(EntityId vertex) { return Read<detail::VertexRecord>(vertex).position; }
  // Gives positions in the edge's own direction, start first, so comparing them also checks that
  // the direction was kept.
  std::pair<Point3, Point3> EndsOf(EntityId edge) {
    return {PositionOf(EdgeOf(edge).start), PositionOf(EdgeOf(edge).end)};
  }
  double AreaOf(EntityId face) { return Face(model_.GetState(), face).GetArea({}); }
  // Sorted, so that expected areas do not depend on the order in which the faces were made.
  std::vector<double> FaceAreas() {
    std::vector<double> areas;
    for (const EntityId face : Root().faces) areas.push_back(AreaOf(face));
    std::ranges::sort(areas);
    return areas;
  }
  // No two live edges of the root join the same two vertices.
  bool EdgesAreDistinct() {
    std::set<std::pair<EntityId, EntityId>> ends;
    for (const EntityId edge : Root().edges) {
      // Ordering the two ids makes edges that run in opposite directions between the same vertices
      // collide in the set.
      if (!ends.insert(std::minmax(EdgeOf(edge).start, EdgeOf(edge).end)).second) return false;
    }
    return true;
  }
};

// The ids of a written mesh to integrate: its faces, then its edges.
std::vector<EntityId> MeshIds(const Mesh& mesh) {
  // Tests rely on the faces coming first, as `result[0]` is then what became of the first face.
  // The edges follow in map order, not in the order they were made: a ring 0, 1, 2, 3 gives 0-1,
  // 0-3, 1-2, 2-3.
  std::vector<EntityId> ids = mesh.faces;
  for (const auto& [ends, edge] : mesh.edges) ids.push_back(edge);
  return ids;
}

TEST_F(IntegrateGeometryTest, ACopiedEdgeAcrossAFaceSplitsItAndIsSplit) {
  Write([](MutationWriter& writer) { WriteMesh(writer, Rectangle(0, 0, 2, 2), {{{0, 1, 2, 3}}}); });
  const std::vector<EntityId> pieces = IntegratedIds([](MutationWriter& writer) {
    return WritePath(writer, {{1, -1, 0}, {1, 3, 0}}, false).edges;
  });

  ASSERT_EQ(pieces.size(), 3u);
  // The edge at x = 1 crosses the square's sides at y = 0 and y = 2, and its three pieces come
  // back in order along it, each in the original direction.
  const std::vector<std::pair<Point3, Point3>> expected{
      {{1, -1, 0}, {1, 0, 0}}, {{1, 0, 0}, {1, 2, 0}}, {{1, 2, 0}, {1, 3, 0}}};
  for (size_t i = 0; i < pieces.size(); ++i) EXPECT_EQ(EndsOf(pieces[i]), expected[i]) << i;
  EXPECT_EQ(FaceAreas(), (std::vector<double>{2, 2}));
  EXPECT_TRUE(EdgesAreDistinct());
  // The left and right sides stay whole (2), the bottom and top are halved (4), and the copied
  // edge gives 3 pieces.
  EXPECT_EQ(Root().edges.size(), 9u);
}

TEST_F(IntegrateGeometryTest, ACopiedFaceSharingAnEdgePositionReusesTheEdgeAndKeepsItsAttributes) {
  EntityId material;
  Write([&](MutationWriter& writer) {
    WriteMesh(writer, Rectangle(0, 0, 1, 1), {{{0, 1, 2, 3}}});
    material = writer.Create(EntityType::kMaterial, detail::MaterialRecord{});
    writer.SetMember(0, ListNumber::kMaterials, material, true);
  });
  EntityId copied_face;
  const detail::SharedPluginData face_data = detail::SharedPluginData::Make(detail::PluginDataMap{{"plugin", "face"}});
  const std::vector<EntityId> result = IntegratedIds([&](MutationWriter& writer) {
    // The copy's left side lies exactly on the right side of the first square, but has an edge and
    // vertices of its own until the integration merges them.
    const Mesh copy = WriteMesh(writer, Rectangle(1, 0, 2, 1), {{{0, 1, 2, 3}}});
    copied_face = copy.faces[0];
    detail::FaceRecord& face = writer.Edit(copied_face).payload.Get<detail::FaceRecord>();
    face.attributes.Set(&detail::FaceAttributes::material, material);
    face.hidden = true;
    // Differs from the identity by the 2, so a transform that was dropped or reset would show.
    face.attributes.Set(&detail::FaceAttributes::uv_transform, UvTransform{1, 0, 2, 0, 1, 0, 0, 0, 1});
    face.attributes.Set(&detail::FaceAttributes::plugin_data, face_data);
    return MeshIds(copy);
  });

  EXPECT_TRUE(EdgesAreDistinct());
  // Two squares bring 4 edges each and share one, giving 7; they bring 4 vertices each and share
  // two, giving 6.
  EXPECT_EQ(Root().edges.size(), 7u);
  EXPECT_EQ(Root().vertices.size(), 6u);
  ASSERT_EQ(Root().faces.size(), 2u);
  ASSERT_FALSE(result.empty());
  // The copied face does not survive under its id: a new face takes its place and the old record
  // is marked deleted, so the attributes have to be carried across.
  const EntityId made = result[0];
  EXPECT_NE(made, copied_face);
  EXPECT_TRUE(Record(copied_face).deleted);
  const detail::FaceRecord& face = Read<detail::FaceRecord>(made);
  EXPECT_EQ(face.attributes->material, material);
  EXPECT_TRUE(face.hidden);
  EXPECT_EQ(face.attributes->uv_transform, (UvTransform{1, 0, 2, 0, 1, 0, 0, 0, 1}));
  EXPECT_EQ(face.attributes->plugin_data, face_data);
  // The copy was written counterclockwise, and the face that replaces it must still face up.
  EXPECT_GT(Face(model_.GetState(), made).GetNormal()->z, 0);
  // The face, then the copy's four edges as what covers them now; the shared one is the first face's old edge.
  EXPECT_EQ(result.size(), 5u);
}

TEST_F(IntegrateGeometryTest, NoFaceIsLeftInTheHoleOfACopiedFace) {
  // An existing edge under the copy's bottom edge, so that the copy is not left alone.
  Write([](MutationWriter& writer) { WritePath(writer, {{0, 0, 0}, {4, 0, 0}}, false); });
  std::vector<Point3> points = Rectangle(0, 0, 4, 4);
  for (const Point3& corner : Rectangle(1, 1, 3, 3)) points.push_back(corner);
  const std::vector<EntityId> result = IntegratedIds([&](MutationWriter& writer) {
    // Points 0 to 3 are the outer ring and 4 to 7 the inner one, which is walked backwards so that
    // it winds against the outer ring, as a hole.
    return MeshIds(WriteMesh(writer, points, {{{0, 1, 2, 3}, {7, 6, 5, 4}}}));
  });
  // The hole's edges form a closed ring that could bound a face of its own; a count of one shows
  // that none was left there.
  ASSERT_EQ(Root().faces.size(), 1u);
  EXPECT_EQ(result[0], Root().faces[0]);
  EXPECT_EQ(Read<detail::FaceRecord>(Root().faces[0]).loops.size(), 2u);
  // 4 by 4 less the 2 by 2 hole: 16 - 4 = 12.
  EXPECT_DOUBLE_EQ(AreaOf(Root().faces[0]), 12.0);
  EXPECT_TRUE(EdgesAreDistinct());
}

TEST_F(IntegrateGeometryTest, ACopyFarFromEverythingStaysAsItIs) {
  Write([](MutationWriter& writer) { WriteMesh(writer, Rectangle(0, 0, 1, 1), {{{0, 1, 2, 3}}}); });
  std::vector<EntityId> placed;
  StateSnapshot before;
  // Calls PlaceAndIntegrate directly because it needs the snapshot from before the integration.
  const auto result = PlaceAndIntegrate(
      [&](MutationWriter& writer) {
        // A closed box: six faces over shared edges.
        placed = MeshIds(WriteMesh(
            writer, {{10, 0, 0}, {11, 0, 0}, {11, 1, 0}, {10, 1, 0}, {10, 0, 1}, {11, 0, 1}, {11, 1, 1}, {10, 1, 1}},
            {{{0, 3, 2, 1}}, {{4, 5, 6, 7}}, {{0, 1, 5, 4}}, {{1, 2, 6, 5}}, {{2, 3, 7, 6}}, {{3, 0, 4, 7}}}));
        return placed;
      },
      IntegrationMode::kCopy, &before);
  ASSERT_TRUE(result.has_value()) << result.error().message;
  ASSERT_EQ(result->size(), placed.size());
  // The same ids in the same order: 6 faces and 12 edges. The box's faces touch one another, but
  // contact within the copy is no reason to rebuild it.
  for (size_t i = 0; i < placed.size(); ++i) EXPECT_EQ((*result)[i].GetId(), placed[i]);
  EXPECT_EQ(FirstDifference(before, Snapshot(State())), "");
}

TEST_F(IntegrateGeometryTest, ElementsThatAreNeitherEdgesNorFacesPassThrough) {
  std::vector<EntityId> placed;
  const std::vector<EntityId> result = IntegratedIds([&](MutationWriter& writer) {
    const EntityId guide =
        writer.Create(EntityType::kGuide,
                      detail::GuideRecord{.position = {0, 0, 0}, .direction = {1, 0, 0}, .hidden = false, .layer = {}});
    // The guide sits at the start point of the path, so it passes through although it coincides
    // with an integrated edge.
    writer.AddToContext(0, guide);
    const Path path = WritePath(writer, {{0, 0, 0}, {1, 0, 0}}, false);
    placed = {guide, path.edges[0]};
    return placed;
  });
  // The loose edge is put back as a new edge; the guide is untouched.
  ASSERT_EQ(result.size(), 2u);
  EXPECT_EQ(result[0], placed[0]);
  // Unlike the distant box in the test above, a loose edge gets a new id even when the model holds
  // no other edge.
  EXPECT_NE(result[1], placed[1]);
  EXPECT_EQ(EndsOf(result[1]), (std::pair<Point3, Point3>{{0, 0, 0}, {1, 0, 0}}));
}

TEST_F(IntegrateGeometryTest, CopiedLooseEdgesKeepTheFaceTheyCloseButNotOneClosedWithExistingEdges) {
  struct Case {
    const char* name;
    std::vector<Point3> existing;  // an open path already in the model, or nothing
    std::vector<Point3> copied;    // the copied path
    bool closed_copy;
    size_t faces;
  };
  // The first outline closes by itself and keeps its face. In the second, two existing and two
  // copied edges meet at (1, 0) and (0, 1); the square closes only with both halves together, so
  // no face may remain.
  const Case cases[] = {
      {"a copied outline", {}, Rectangle(0, 0, 1, 1), true, 1},
      {"half existing, half copied", {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 0}, {1, 0, 0}}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model_ = Model();
    // An empty point list must not reach WritePath: for an open path it takes `points.size() - 1`,
    // which wraps around at zero.
    if (!c.existing.empty()) Write([&](MutationWriter& writer) { WritePath(writer, c.existing, false); });
    IntegratedIds([&](MutationWriter& writer) { return WritePath(writer, c.copied, c.closed_copy).edges; });
    EXPECT_EQ(Root().faces.size(), c.faces);
  }
}

TEST_F(IntegrateGeometryTest, StrayFacesGoInIntersectionButStayForASolidResult) {
  for (const IntegrationMode mode : {IntegrationMode::kIntersection, IntegrationMode::kSolidResult}) {
    SCOPED_TRACE(static_cast<int>(mode));
    model_ = Model();
    // Only edges are placed, so a face found afterwards was made by the integration. The input is
    // the same for both modes, and the mode alone decides whether that face stays.
    IntegratedIds([](MutationWriter& writer) { return WritePath(writer, Rectangle(0, 0, 1, 1), true).edges; }, mode);
    EXPECT_EQ(Root().faces.size(), mode == IntegrationMode::kSolidResult ? 1u : 0u);
  }
}

TEST_F(IntegrateGeometryTest, EdgePluginDataReachesEveryPieceWithoutOverwritingTheirs) {
  using detail::PluginDataMap;
  struct Case {
    const char* name;
    std::vector<Point3> existing;
    PluginDataMap existing_data;
    std::vector<PluginDataMap> pieces;
    bool onto_existing;  // the copy's one replacement is the existing edge
  };
  // Two keys, of which the existing edge may already hold one. This tells a merge by key from
  // replacing or skipping the whole map.
  const PluginDataMap copied{{"plugin", "copied"}, {"other", "copied"}};
  // Crossed at (1, 0), the copied edge becomes two pieces and each gets both entries. Laid over
  // the existing edge, it adds `other` but leaves that edge's own value for `plugin`.
  const Case cases[] = {
      {"crossed in its middle", {{1, -1, 0}, {1, 1, 0}}, {}, {copied, copied}, false},
      {"laid onto an edge with data of its own",
       {{0, 0, 0}, {2, 0, 0}},
       {{"plugin", "existing"}},
       {{{"plugin", "existing"}, {"other", "copied"}}},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model_ = Model();
    EntityId existing;
    Write([&](MutationWriter& writer) {
      existing = WritePath(writer, c.existing, false).edges[0];
      if (!c.existing_data.empty()) {
        writer.Edit(existing).payload.Get<detail::EdgeRecord>().attributes.Set(
            &detail::EdgeAttributes::plugin_data, detail::SharedPluginData::Make(c.existing_data));
      }
    });
    const std::vector<EntityId> pieces = IntegratedIds([&](MutationWriter& writer) {
      const Path path = WritePath(writer, {{0, 0, 0}, {2, 0, 0}}, false);
      writer.Edit(path.edges[0])
          .payload.Get<detail::EdgeRecord>()
          .attributes.Set(&detail::EdgeAttributes::plugin_data, detail::SharedPluginData::Make(copied));
      return path.edges;
    });
    ASSERT_EQ(pieces.size(), c.pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i) EXPECT_EQ(*EdgeOf(pieces[i]).attributes->plugin_data, c.pieces[i]) << i;
    // Both edges run from (0, 0, 0) to (2, 0, 0), so the existing one is kept under its id and
    // stands in for the copy.
    if (c.onto_existing) {
      EXPECT_EQ(pieces[0], existing);
    }
  }
}

TEST_F(IntegrateGeometryTest, ACurveLandingOnAnotherCurvesEdgeComesBackAsLooseEdges) {
  EntityId other;
  Write([&](MutationWriter& writer) {
    other = WriteCurve(writer, WritePath(writer, {{1, 0, 0}, {2, 0, 0}}, false).edges);
  });
  const std::vector<EntityId> result = IntegratedIds([](MutationWriter& writer) {
    // The arc's middle edge runs from x = 1 to 2, exactly where the other curve's edge lies.
    const Path arc = WritePath(writer, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, false);
    WriteCurve(writer, arc.edges, true);
    return arc.edges;
  });
  ASSERT_EQ(result.size(), 3u);
  // An edge names at most one curve. The middle edge stays with `other`, so the arc cannot be
  // rebuilt over all its pieces, and its two outer edges come back without a curve.
  EXPECT_EQ(Root().curves, detail::IdList{other});
  EXPECT_FALSE(CurveOf(result[0]).has_value());
  EXPECT_EQ(CurveOf(result[1]), other);
  EXPECT_FALSE(CurveOf(result[2]).has_value());
}

TEST_F(IntegrateGeometryTest, BothFacesAnExistingEdgeCutFromACopiedFaceTakeOverItsAttributes) {
  Write([](MutationWriter& writer) { WritePath(writer, {{1, -1, 0}, {1, 2, 0}}, false); });
  const detail::SharedPluginData face_data = detail::SharedPluginData::Make(detail::PluginDataMap{{"plugin", "face"}});
  const std::vector<EntityId> result = IntegratedIds([&](MutationWriter& writer) {
    const Mesh copy = WriteMesh(writer, Rectangle(0, 0, 2, 1), {{{0, 1, 2, 3}}});
    writer.Edit(copy.faces[0])
        .payload.Get<detail::FaceRecord>()
        .attributes.Set(&detail::FaceAttributes::plugin_data, face_data);
    return MeshIds(copy);
  });
  ASSERT_EQ(Root().faces.size(), 2u);
  // Guards the `begin() + 2` below, which would run past the end of a shorter result.
  ASSERT_GE(result.size(), 2u);
  // One copied face turned into two, and both stand at its place in the result, ahead of the
  // edges.
  EXPECT_EQ(std::vector(result.begin(), result.begin() + 2), Root().faces);
  for (const EntityId face : Root().faces) {
    EXPECT_EQ(Read<detail::FaceRecord>(face).attributes->plugin_data, face_data);
    // The edge at x = 1 cuts the 2 by 1 rectangle into two unit squares.
    EXPECT_DOUBLE_EQ(AreaOf(face), 1.0);
  }
}

TEST_F(IntegrateGeometryTest, CurvesComeBackOverTheirPiecesWhileTheyStayWhole) {
  struct Case {
    const char* name;
    bool crossed;  // an existing edge crosses the arc's middle edge
    EntityType rebuilt;
    size_t edges;
  };
  // The crossing edge at x = 1.5 splits the middle edge into 1 to 1.5 and 1.5 to 2, so 3 edges
  // become 4. The chain is still whole and keeps a curve, but a plain one; the arc type survives
  // only when no edge was split.
  const Case cases[] = {
      {"no edge split", false, EntityType::kArcCurve, 3},
      {"one edge split", true, EntityType::kCurve, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model_ = Model();
    if (c.crossed) Write([](MutationWriter& writer) { WritePath(writer, {{1.5, -1, 0}, {1.5, 1, 0}}, false); });
    EntityId old_curve;
    const std::vector<EntityId> result = IntegratedIds([&](MutationWriter& writer) {
      const Path arc = WritePath(writer, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, false);
      old_curve = WriteCurve(writer, arc.edges, true);
      return arc.edges;
    });
    // Holds in both cases: even an uncrossed arc is rebuilt as a new curve entity instead of being
    // kept.
    EXPECT_TRUE(Record(old_curve).deleted);
    ASSERT_EQ(Root().curves.size(), 1u);
    const EntityRecord& curve = Record(Root().curves[0]);
    EXPECT_EQ(curve.type, c.rebuilt);
    // The curve lists its edges in the same order as the result, with the two halves of a split
    // edge in sequence.
    EXPECT_EQ(detail::CurveEdgeList(curve), result);
    EXPECT_EQ(result.size(), c.edges);
    for (const EntityId edge : result) EXPECT_EQ(CurveOf(edge), Root().curves[0]);
    if (c.rebuilt == EntityType::kArcCurve) {
      // The value WriteCurve stored, which shows that the arc's own data was taken over along with
      // its edges.
      EXPECT_EQ(curve.payload.Get<detail::ArcCurveRecord>().radius, 1.0);
    }
  }
}

TEST_F(IntegrateGeometryTest, AFaceWithAnInvalidPolygonAndWhatJoinsItStayAsTheyAre) {
  Write([](MutationWriter& writer) { WriteMesh(writer, Rectangle(0, 0, 2, 2), {{{0, 1, 2, 3}}}); });
  StateSnapshot before;
  std::vector<EntityId> placed;
  // The ring's first and third sides are diagonals that meet at (1, 1). The bow tie lies in the
  // plane of the square and within it, so it is its invalid outline, not distance, that keeps it
  // unchanged.
  const auto result = PlaceAndIntegrate(
      [&](MutationWriter& writer) {
        // A bow tie over the existing square: its outer loop crosses itself.
        placed =
            MeshIds(WriteMesh(writer, {{0.5, 0.5, 0}, {1.5, 1.5, 0}, {1.5, 0.5, 0}, {0.5, 1.5, 0}}, {{{0, 1, 2, 3}}}));
        return placed;
      },
      IntegrationMode::kCopy, &before);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->size(), placed.size());
  EXPECT_EQ(FirstDifference(before, Snapshot(State())), "");
}

TEST_F(IntegrateGeometryTest, RefusedIntegrationsChangeNothing) {
  struct Case {
    const char* name;
    std::function<void(MutationWriter&)> existing;
    Placement place;
    int32_t code;
  };
  // Integration needs complete input: the first case leaves out the second edge, which shares the
  // vertex at (1, 0, 0), and the second passes a face's four edges without the face. The third has
  // valid arguments but no unique face for the edge to split, so it fails with a geometry error
  // instead.
  const Case cases[] = {
      {"an edge whose neighbour is not given", [](MutationWriter&) {},
       [](MutationWriter& writer) {
         return std::vector{WritePath(writer, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, false).edges[0]};
       },
       ModelError::kInvalidArgument},
      {"edges of a face that is not given", [](MutationWriter&) {},
       [](MutationWriter& writer) {
         std::vector<EntityId> edges;
         for (const auto& [ends, edge] : WriteMesh(writer, Rectangle(5, 0, 6, 1), {{{0, 1, 2, 3}}}).edges) {
           edges.push_back(edge);
         }
         return edges;
       },
       ModelError::kInvalidArgument},
      {"an edge across overlapping coplanar faces",
       [](MutationWriter& writer) {
         // Two faces on one loop: both hold every point inside it.
         WriteMesh(writer, Rectangle(0, 0, 2, 2), {{{0, 1, 2, 3}}, {{0, 1, 2, 3}}});
       },
       [](MutationWriter& writer) {
         return WritePath(writer, {{1, -1, 0}, {1, 3, 0}}, false).edges;
       },
       ModelError::kGeometry},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model_ = Model();
    CommitEdit(model_, "Existing", [&](MutationWriter& writer) { c.existing(writer); });
    // That nothing changed is checked inside PlaceAndIntegrate, which compares snapshots when the
    // integration fails; only the error code is left to check here.
    const auto result = PlaceAndIntegrate(c.place);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().code, c.code) << result.error().message;
  }
}

}  // namespace
}  // namespace model::test
