// Tests of hole normalisation of built models: holes that overlap, nest, touch or pinch become one hole per
// connected union, and whatever fails leaves the model as the builder made it.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "BuilderShapes.h"
#include "EditTestSupport.h"
#include "ValidModel.h"
#include "core/detail/DerivedData.h"
#include "core/detail/FaceLoops.h"
#include "topology/detail/NormalizeBuiltFaces.h"

namespace model::test {
namespace {

using Outline = std::vector<P3>;

// A face over the points of its loops (outer first): equal points share one vertex, and a loop stepping between
// two vertices an edge already joins walks that edge.
class SharedPointFaces {
 public:
  // Keeps a reference to the builder, which must therefore outlive this helper. Faces share
  // vertices and edges only when added through the same helper, because the lookup maps live here.
  explicit SharedPointFaces(ModelBuilder& builder) : builder_(builder), root_(builder.RootEntities()) {}

  Face Add(const std::vector<Outline>& loops) {
    std::vector<Loop> made;
    for (const Outline& points : loops) {
      std::vector<EdgeUse> uses;
      for (size_t i = 0; i < points.size(); ++i) {
        const Vertex a = VertexAt(points[i]);
        const Vertex b = VertexAt(points[(i + 1) % points.size()]);
        // The ordered pair ignores direction, so walking an edge backwards finds the edge made on
        // the way out.
        const auto key = OrderedPair(a.GetId(), b.GetId());
        auto found = edges_.find(key);
        if (found == edges_.end()) {
          found = edges_.emplace(key, builder_.AddEdge(root_, a, b, std::nullopt, false, false, false)).first;
        }
        // The use is reversed when the edge does not start at the point being left. In a spike (2,
        // 1), (3, 1), (2, 1), the second step reuses the first step's edge with the flag set.
        uses.push_back(builder_.AddEdgeUse(root_, found->second, !(found->second.GetStart() == a)));
      }
      made.push_back(builder_.AddLoop(root_, uses));
    }
    return builder_.AddFace(root_, made, std::nullopt, false, std::nullopt);
  }

  // Takes the two points in either order. Both must already be vertices joined by an edge made
  // here; otherwise `at` throws.
  Edge EdgeBetween(const P3& a, const P3& b) const {
    return edges_.at(OrderedPair(vertices_.at(Key(a)).GetId(), vertices_.at(Key(b)).GetId()));
  }

 private:
  using PointKey = std::tuple<double, double, double>;
  // Coordinates are compared exactly, with no tolerance: points merge only if their numbers are
  // equal, and a corner raised by 1e-6 becomes a vertex of its own.
  static PointKey Key(const P3& p) { return {p.x, p.y, p.z}; }
  static std::pair<EntityId, EntityId> OrderedPair(EntityId a, EntityId b) { return {std::min(a, b), std::max(a, b)}; }

  Vertex VertexAt(const P3& point) {
    auto found = vertices_.find(Key(point));
    if (found == vertices_.end()) found = vertices_.emplace(Key(point), builder_.AddVertex(root_, point)).first;
    return found->second;
  }

  ModelBuilder& builder_;
  Entities root_;
  std::map<PointKey, Vertex> vertices_;
  std::map<std::pair<EntityId, EntityId>, Edge> edges_;
};

// Works on its own copy. It lets expected outlines be written counter-clockwise and then turned to
// match the clockwise holes.
Outline Reversed(Outline points) {
  std::ranges::reverse(points);
  return points;
}

// Squares turning clockwise seen from +z, as holes of a counter-clockwise face run.
Outline HoleSquare(double x0, double y0, double x1, double y1, double z = 0) {
  return {{x0, y0, z}, {x0, y1, z}, {x1, y1, z}, {x1, y0, z}};
}

const Outline kOuter = Square(0, 0, 5);

// The same closed sequence of points, whatever point each starts at.
bool SameCycle(const Outline& a, const Outline& b) {
  if (a.size() != b.size()) return false;
  // Tries every starting point of `a` but never the opposite direction, so an outline turning the
  // wrong way does not match. Two empty outlines do not match either, since there is no shift to
  // try.
  for (size_t shift = 0; shift < a.size(); ++shift) {
    bool same = true;
    for (size_t i = 0; i < a.size() && same; ++i) same = detail::SamePoint(a[(i + shift) % a.size()], b[i]);
    if (same) return true;
  }
  return false;
}

// Each expected hole matches one actual hole, in any order.
::testing::AssertionResult SameHoles(std::vector<Outline> actual, const std::vector<Outline>& expected) {
  if (actual.size() != expected.size()) {
    return ::testing::AssertionFailure() << actual.size() << " holes, expected " << expected.size();
  }
  for (size_t e = 0; e < expected.size(); ++e) {
    const auto match = std::ranges::find_if(actual, [&](const Outline& hole) { return SameCycle(hole, expected[e]); });
    if (match == actual.end()) return ::testing::AssertionFailure() << "expected hole " << e << " is missing";
    // A matched hole is taken out so that it cannot satisfy a second expected one. With the counts
    // equal, this makes the comparison one to one.
    actual.erase(match);
  }
  return ::testing::AssertionSuccess();
}

std::vector<Outline> HolesOf(const detail::ModelState& state, const Face& face) {
  detail::PolygonSet loops = detail::FaceLoopPolygons(state, face.GetId(), cgmath::Affine3<double>());
  // The first polygon is the outer loop and is skipped, so the face must have at least one loop.
  // The identity transform leaves the points in the face's own coordinates.
  return {loops.begin() + 1, loops.end()};
}

detail::ModelState& StateOf(const ModelBuilder& builder) {
  // The locked pointer is released on return, so the reference stays good only as long as the
  // builder keeps its state alive.
  return *builder.RootEntities().GetState().lock();
}

// Every context's derived data reads as rebuilt, so that the flags the normalisation sets show.
void MarkDerivedFresh(detail::ModelState& state) {
  // Sized first so that each context has an entry whose flags can be cleared and later checked.
  state.ResizeContextDerived(state.contexts.size());
  for (detail::ContextDerivedData& derived : state.context_derived)
    derived.bounds_dirty = derived.elements_dirty = false;
}

bool AllDerivedStale(const detail::ModelState& state) {
  // Both flags must be set in each entry, and a context without an entry counts as a failure
  // rather than being passed over.
  return state.context_derived.size() == state.contexts.size() &&
         std::ranges::all_of(state.context_derived, [](const auto& d) { return d.bounds_dirty && d.elements_dirty; });
}

// The records as a failed normalisation must leave them. It keeps the owner table it rebuilt, which the builder
// only fills when it builds.
StateSnapshot SnapshotBeforeNormalizing(detail::ModelState& state) {
  state.RebuildOwnerTable();
  return Snapshot(state);
}

TEST(NormalizeBuiltFacesTest, HolesBecomeTheOutlinesOfTheirUnions) {
  struct Case {
    std::string name;
    std::vector<Outline> holes;
    // The holes afterwards, clockwise like the holes they replace; none when the face needs nothing.
    std::vector<Outline> normalized;
  };
  // In the first case the squares cross at (3, 2) and (2, 3). The outline turns at those new
  // points, while the corners (3, 3) and (2, 2) vanish because each lies inside the other square.
  // The figure of eight visits (2, 2) twice through one shared vertex, which is where it is cut.
  const std::vector<Case> cases{
      {"two overlapping squares: one hole around both",
       {HoleSquare(1, 1, 3, 3), HoleSquare(2, 2, 4, 4)},
       {Reversed({{1, 1, 0}, {3, 1, 0}, {3, 2, 0}, {4, 2, 0}, {4, 4, 0}, {2, 4, 0}, {2, 3, 0}, {1, 3, 0}})}},
      {"three squares overlapping in a chain: one hole",
       {HoleSquare(1, 1, 2, 2), HoleSquare(1.5, 1.5, 2.5, 2.5), HoleSquare(2.2, 2.2, 3.2, 3.2)},
       {Reversed({{1, 1, 0},
                  {2, 1, 0},
                  {2, 1.5, 0},
                  {2.5, 1.5, 0},
                  {2.5, 2.2, 0},
                  {3.2, 2.2, 0},
                  {3.2, 3.2, 0},
                  {2.2, 3.2, 0},
                  {2.2, 2.5, 0},
                  {1.5, 2.5, 0},
                  {1.5, 2, 0},
                  {1, 2, 0}})}},
      {"a hole nested in another disappears into it",
       {HoleSquare(1, 1, 4, 4), HoleSquare(2, 2, 3, 3)},
       {HoleSquare(1, 1, 4, 4)}},
      {"a figure of eight is cut into its lobes, and a square joins the lobe it overlaps",
       {{{1, 1, 0}, {1, 2, 0}, {2, 2, 0}, {2, 3, 0}, {3, 3, 0}, {3, 2, 0}, {2, 2, 0}, {2, 1, 0}},
        HoleSquare(2.5, 2.5, 3.5, 3.5)},
       {HoleSquare(1, 1, 2, 2),
        Reversed(
            {{2, 2, 0}, {3, 2, 0}, {3, 2.5, 0}, {3.5, 2.5, 0}, {3.5, 3.5, 0}, {2.5, 3.5, 0}, {2.5, 3, 0}, {2, 3, 0}})}},
      {"a spike out and straight back is dropped",
       {{{1, 1, 0}, {1, 2, 0}, {2, 2, 0}, {2, 1, 0}, {3, 1, 0}, {2, 1, 0}}, HoleSquare(1.5, 1.5, 2.5, 2.5)},
       {Reversed(
           {{1, 1, 0}, {2, 1, 0}, {2, 1.5, 0}, {2.5, 1.5, 0}, {2.5, 2.5, 0}, {1.5, 2.5, 0}, {1.5, 2, 0}, {1, 2, 0}})}},
      {"holes apart from each other need nothing", {HoleSquare(1, 1, 2, 2), HoleSquare(3, 3, 4, 4)}, {}},
      {"holes touching at one corner need nothing", {HoleSquare(1, 1, 2, 2), HoleSquare(2, 2, 3, 3)}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModelBuilder builder;
    SharedPointFaces faces(builder);
    std::vector<Outline> loops{kOuter};
    loops.insert(loops.end(), c.holes.begin(), c.holes.end());
    const Face face = faces.Add(loops);
    // A face without holes sits beside the tested one; its record must come through the
    // normalisation exactly as it was.
    const Face untouched = faces.Add({Square(6, 0, 1)});
    detail::ModelState& state = StateOf(builder);
    const detail::EntityRecord untouched_before = state.entities[untouched.GetId()];

    const auto changed = detail::NormalizeBuiltFaces(state);
    ASSERT_TRUE(changed.has_value()) << changed.error().message;
    // The result counts faces, not holes: three squares merged into one hole still give 1.
    EXPECT_EQ(*changed, c.normalized.empty() ? 0u : 1u);
    // When nothing needs doing, the original holes themselves are the expected result.
    EXPECT_TRUE(SameHoles(HolesOf(state, face), c.normalized.empty() ? c.holes : c.normalized));
    EXPECT_EQ(state.entities[untouched.GetId()], untouched_before);
    // Building afterwards shows that the rewritten loops, edges and vertices still form a model
    // the builder accepts.
    auto model = builder.Build();
    ASSERT_TRUE(model.has_value()) << model.error().message;
    ExpectValidModel(*model);
  }
}

// Two overlapping squares: the crossed edges are split at the two crossings, which become vertices, and the pieces
// that now lie inside the union stay as edges of no face.
TEST(NormalizeBuiltFacesTest, CrossedHoleEdgesAreSplitAndTheirInnerPiecesKept) {
  ModelBuilder builder;
  SharedPointFaces faces(builder);
  const Face face = faces.Add({kOuter, HoleSquare(1, 1, 3, 3), HoleSquare(2, 2, 4, 4)});
  detail::ModelState& state = StateOf(builder);
  // The old hole loops and their edge uses, which the rebuild deletes and whose payloads it releases.
  std::vector<EntityId> replaced;
  // Read before normalising, because afterwards the face lists its new loops and the old ids could
  // no longer be reached through it.
  const std::vector<Loop> loops = face.GetLoops();
  // Starts after the outer loop, since only the hole loops are expected to be replaced.
  for (const Loop& hole : std::span(loops).subspan(1)) {
    replaced.push_back(hole.GetId());
    for (const EdgeUse& use : hole.GetEdgeUses()) replaced.push_back(use.GetId());
  }
  const size_t vertices_before = state.contexts[0].vertices.size();
  const size_t edges_before = state.contexts[0].edges.size();
  ASSERT_EQ(detail::NormalizeBuiltFaces(state), 1u);

  const detail::ContextContents& root = state.contexts[0];
  // The two new vertices are the crossings at (3, 2) and (2, 3).
  EXPECT_EQ(root.vertices.size(), vertices_before + 2);
  // Each crossing cuts one edge of each square, so four edges become eight pieces, a gain of four.
  EXPECT_EQ(root.edges.size(), edges_before + 4);
  std::vector<EntityId> unused;
  for (const EntityId edge : root.edges) {
    if (state.EdgeUsesAtEdge(0, edge).empty()) unused.push_back(edge);
  }
  // One piece of each cut edge lies inside the union: those from (3, 3) to (3, 2) and (2, 3), and
  // those from (2, 2) to the same two crossings.
  ASSERT_EQ(unused.size(), 4u);
  for (const EntityId edge : unused) {
    const auto& record = state.entities[edge].payload.Get<detail::EdgeRecord>();
    // The middle is tested because an inner piece can share an end with the outline. The piece
    // from (3, 1) to (3, 2) still bounds the hole, and its middle (3, 1.5) would fail the check,
    // while the inner one at (3, 2.5) passes.
    const P3 middle = state.entities[record.start].payload.Get<detail::VertexRecord>().position +
                      (state.entities[record.end].payload.Get<detail::VertexRecord>().position -
                       state.entities[record.start].payload.Get<detail::VertexRecord>().position) *
                          0.5;
    // Inside both squares.
    EXPECT_TRUE(middle.x >= 2 && middle.x <= 3 && middle.y >= 2 && middle.y <= 3) << edge.GetValue();
  }
  // The outer loop and the single merged hole.
  EXPECT_EQ(face.GetLoops().size(), 2u);
  // The ids can still be looked up after deletion, but their records are flagged and hold no
  // payload.
  for (const EntityId id : replaced) {
    EXPECT_TRUE(state.entities[id].deleted && state.entities[id].payload.Holds<detail::EmptyPayload>())
        << id.GetValue();
  }
  auto model = builder.Build();
  ASSERT_TRUE(model.has_value()) << model.error().message;
  ExpectValidModel(*model);
}

TEST(NormalizeBuiltFacesTest, FacesThatCannotBeNormalizedFailTheWholeModelUnchanged) {
  struct Case {
    std::string name;
    std::vector<Outline> holes;
    std::string message;
  };
  // In the first case four bars surround the area from (1.4, 1.6) to (3.6, 3.4), which would be
  // left as a piece of face inside the merged hole. In the second, the third and fourth squares
  // close the ring by meeting only at (1.5, 1.5), so the outline passes that vertex twice. In the
  // third, one corner is raised by 1e-6 while the rest of the face lies at z = 0.
  const std::vector<Case> cases{
      {"holes overlapping in a ring would enclose part of the face",
       {HoleSquare(1, 1, 4, 1.6), HoleSquare(1.2, 3.4, 3.8, 4), HoleSquare(0.8, 0.8, 1.4, 4.2),
        HoleSquare(3.6, 0.8, 4.2, 4.2)},
       "hole normalization would create unsupported islands"},
      {"holes overlapping in a ring whose ends touch at one corner, beside an overlapping pair",
       {HoleSquare(0.5, 0.5, 2, 1), HoleSquare(0.4, 0.75, 1, 2), HoleSquare(0.75, 1.5, 1.5, 1.9),
        HoleSquare(1.5, 0.75, 2.1, 1.5), HoleSquare(3, 3, 4, 4), HoleSquare(3.5, 3.5, 4.5, 4.5)},
       "hole normalization cannot trace a hole that pinches at a vertex"},
      {"a hole point off the face's plane",
       {HoleSquare(1, 1, 3, 3), {{2, 2, 0}, {2, 4, 0}, {4, 4, 1e-6}, {4, 2, 0}}},
       "hole normalization requires a planar face"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModelBuilder builder;
    SharedPointFaces faces(builder);
    // Two faces that would be normalised come first; the failing one rolls them back too.
    faces.Add({kOuter, HoleSquare(1, 1, 3, 3), HoleSquare(2, 2, 4, 4)});
    faces.Add({Square(10, 0, 5), HoleSquare(11, 1, 14, 4), HoleSquare(12, 2, 13, 3)});
    std::vector<Outline> loops{Square(20, 0, 5)};
    for (const Outline& hole : c.holes) {
      Outline moved = hole;
      // Moves the holes into the outer square that starts at x = 20. Left in place, equal points
      // would share vertices and edges with the first face, and a shared edge that needs splitting
      // is refused with a different error.
      for (P3& p : moved) p.x += 20;
      loops.push_back(moved);
    }
    const Face failing = faces.Add(loops);
    detail::ModelState& state = StateOf(builder);
    // Taken before the call, with the owner table already rebuilt, so that the comparison below
    // shows only what the rollback failed to restore.
    const StateSnapshot before = SnapshotBeforeNormalizing(state);
    MarkDerivedFresh(state);

    const auto changed = detail::NormalizeBuiltFaces(state);
    ASSERT_FALSE(changed.has_value());
    // The error names the failing face alone, not the two that were processed before it.
    EXPECT_EQ(changed.error(), ModelError(ModelError::kGeometry, c.message, {failing.GetId().GetValue()}));
    EXPECT_EQ(FirstDifference(before, Snapshot(state)), "");
    // The records are restored but the derived data is not declared fresh again: a rollback also
    // leaves it marked for rebuilding.
    EXPECT_TRUE(AllDerivedStale(state));
    // The operation used for the journal must be closed on failure too, or it would remain active
    // in the model's history.
    EXPECT_FALSE(state.history.active.has_value());
  }
}

// The first square's top edge must be split where the second square crosses it; another face using it, or a
// curve holding it, forbids that.
TEST(NormalizeBuiltFacesTest, SharedOrCurvedHoleEdgesAreNotSplit) {
  for (const bool curved : {false, true}) {
    SCOPED_TRACE(curved ? "curved" : "shared");
    ModelBuilder builder;
    SharedPointFaces faces(builder);
    const Outline first = HoleSquare(1, 1, 3, 3);
    const Face face = faces.Add({kOuter, first, HoleSquare(2, 2, 4, 4)});
    // The top edge of the first square, from (1, 3) to (3, 3), which the second square's left side
    // crosses at (2, 3).
    const Edge crossed = faces.EdgeBetween({1, 3, 0}, {3, 3, 0});
    if (curved) {
      // Only the top edge is put on a curve, so here the curve alone is the reason for the
      // refusal.
      builder.AddCurve(builder.RootEntities(), std::vector<Edge>{crossed});
    } else {
      // The second face has the first square as its outer loop. Going through the same helper, it
      // uses the same four edges in the opposite direction instead of making copies.
      faces.Add({Reversed(first)});
    }
    detail::ModelState& state = StateOf(builder);
    const StateSnapshot before = SnapshotBeforeNormalizing(state);

    const auto changed = detail::NormalizeBuiltFaces(state);
    ASSERT_FALSE(changed.has_value());
    // In the shared case the right edge is crossed as well and is just as shared, yet the error
    // names only the top one, which comes first in the hole's loop.
    EXPECT_EQ(changed.error(),
              ModelError(ModelError::kGeometry, "hole normalization cannot split shared or curved source edges",
                         {face.GetId().GetValue(), crossed.GetId().GetValue()}, {0}));
    EXPECT_EQ(FirstDifference(before, Snapshot(state)), "");
  }
}

TEST(NormalizeBuiltFacesTest, AModelTheLenientValidationRejectsIsLeftUntouched) {
  ModelBuilder builder;
  SharedPointFaces faces(builder);
  faces.Add({kOuter, HoleSquare(1, 1, 3, 3), HoleSquare(2, 2, 4, 4)});
  // A face whose only loop does not close.
  const Entities root = builder.RootEntities();
  // Three points joined without a closing edge. The overlapping holes of the other face would give
  // the normalisation work, so an unchanged model shows that it was refused beforehand.
  const std::vector<Vertex> path{builder.AddVertex(root, {6, 0, 0}), builder.AddVertex(root, {7, 0, 0}),
                                 builder.AddVertex(root, {7, 1, 0})};
  builder.AddFace(root, std::vector<Loop>{AddLoopThrough(builder, root, path, false)}, std::nullopt, false,
                  std::nullopt);
  detail::ModelState& state = StateOf(builder);
  MarkDerivedFresh(state);
  // Unlike the other tests, this one does not rebuild the owner table first: a model refused by
  // validation must keep even that as the builder had it.
  const StateSnapshot before = Snapshot(state);
  const std::vector<detail::ContextDerivedData> derived_before = state.context_derived;

  ASSERT_FALSE(detail::NormalizeBuiltFaces(state).has_value());
  EXPECT_EQ(FirstDifference(before, Snapshot(state)), "");
  ASSERT_EQ(state.context_derived.size(), derived_before.size());
  // The flags stay clear, in contrast to a failure during the normalisation itself, which marks
  // the derived data stale.
  for (size_t c = 0; c < derived_before.size(); ++c) EXPECT_FALSE(state.context_derived[c].bounds_dirty);
}

TEST(NormalizeBuiltFacesTest, AModelNeedingNothingIsUnchangedAndItsDerivedDataStale) {
  ModelBuilder builder;
  SharedPointFaces faces(builder);
  faces.Add({Square(10, 0, 5), HoleSquare(11, 1, 12, 2)});
  // A definition without faces comes along, so the zero count and the unchanged snapshot cover
  // that as well.
  builder.AddComponentDefinition("empty");
  detail::ModelState& state = StateOf(builder);
  const StateSnapshot before = SnapshotBeforeNormalizing(state);
  MarkDerivedFresh(state);

  // Zero is a success and differs from a failure: the call ran to its end and found no face to
  // change.
  ASSERT_EQ(detail::NormalizeBuiltFaces(state), 0u);
  EXPECT_EQ(FirstDifference(before, Snapshot(state)), "");
  EXPECT_TRUE(AllDerivedStale(state));
}

// The normalisation keeps its journal in an operation of its own; while a caller's operation runs it must neither
// start nor take that operation's place.
TEST(NormalizeBuiltFacesTest, IsRefusedWhileAnOperationIsActive) {
  Model model;
  auto operation = model.BeginOperation("Draw");
  ASSERT_TRUE(operation.has_value());
  EntityId vertex;
  {
    // The writer is finished and gone before the normalisation is tried, so the refusal comes from
    // the open operation and not from a write still under way.
    MutationWriter writer(*model.GetState());
    vertex = WriteVertex(writer, {1, 2, 3});
    writer.Finish();
  }
  const auto changed = detail::NormalizeBuiltFaces(*model.GetState());
  ASSERT_FALSE(changed.has_value());
  // The code tells this refusal apart from the geometry errors, which report a face that cannot be
  // normalised.
  EXPECT_EQ(changed.error().code, ModelError::kInvalidState);
  EXPECT_EQ(changed.error().message, "hole normalization cannot run while an operation is active");

  // The operation is still the active one and commits its edit.
  ASSERT_TRUE(operation->Commit().has_value());
  EXPECT_FALSE(model.GetState()->entities[vertex].deleted);
  // Undo removes the vertex again, which shows that the edit was recorded in the caller's
  // operation and that the refused call left that record intact.
  ASSERT_TRUE(model.Undo().has_value());
  EXPECT_TRUE(model.GetState()->entities[vertex].deleted);
}

// The builder's finishing step runs the normalisation and counts only the faces it changed.
TEST(NormalizeBuiltFacesTest, TheBuildersNormalizeFacesStepMergesHoles) {
  ModelBuilder builder;
  SharedPointFaces faces(builder);
  const Face face = faces.Add({kOuter, HoleSquare(1, 1, 4, 4), HoleSquare(2, 2, 3, 3)});
  // This face has a single hole and needs no change, so the count below must be 1 and not 2.
  faces.Add({Square(10, 0, 5), HoleSquare(11, 1, 12, 2)});
  const auto normalized = builder.NormalizeFaces();
  ASSERT_TRUE(normalized.has_value()) << normalized.error().message;
  EXPECT_EQ(*normalized, 1u);
  auto model = builder.Build();
  ASSERT_TRUE(model.has_value()) << model.error().message;
  // The nested square is absorbed, leaving the outer loop and one hole. The face handle made
  // before the build is still used to read them.
  EXPECT_EQ(face.GetLoops().size(), 2u);
  ExpectValidModel(*model);
}

// The one-validation finish hands over what NormalizeFaces then Build would: the same count, a sound model whose
// owner table is the validator's, and on a refusal Build's own error with the builder left as it was.
TEST(NormalizeBuiltFacesTest, BuildingWithNormalizedFacesMatchesNormalizeThenBuild) {
  struct Row {
    const char* name;
    std::vector<std::vector<Outline>> faces;
    // Either this vertex or the foreign edge makes the row one that must be refused; `normalized`
    // is then not looked at.
    std::optional<P3> loose_vertex;
    bool foreign_edge = false;
    uint64_t normalized = 0;
  };
  // Infinite rather than NaN, which the snapshots would never find equal.
  const double inf = std::numeric_limits<double>::infinity();
  // The infinite vertex is paired with nested holes that would otherwise be merged, so that row
  // also shows that no merge remains in the builder after the refusal.
  const std::vector<Row> rows{
      {"nested holes merged", {{kOuter, HoleSquare(1, 1, 4, 4), HoleSquare(2, 2, 3, 3)}}, {}, false, 1},
      {"crossed holes split",
       {{kOuter, HoleSquare(1, 1, 3, 3), HoleSquare(2, 2, 4, 4)}, {Square(6, 0, 1)}},
       {},
       false,
       1},
      {"nothing to merge", {{Square(10, 0, 5), HoleSquare(11, 1, 12, 2)}}, {}, false, 0},
      {"infinite vertex", {{kOuter, HoleSquare(1, 1, 4, 4), HoleSquare(2, 2, 3, 3)}}, P3{inf, 0, 0}},
      {"vertex beyond the coordinate range", {{kOuter}}, P3{1e12, 0, 0}},
      {"edge to another model's vertex", {{kOuter}}, {}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ModelBuilder builder;
    SharedPointFaces faces(builder);
    for (const std::vector<Outline>& loops : row.faces) faces.Add(loops);
    const Entities root = builder.RootEntities();
    if (row.loose_vertex) builder.AddVertex(root, *row.loose_vertex);
    // Declared outside the condition so that the other model is still alive when the edge ending
    // at its vertex is validated.
    ModelBuilder other;
    if (row.foreign_edge) {
      builder.AddEdge(root, builder.AddVertex(root, {7, 7, 0}), other.AddVertex(other.RootEntities(), {8, 8, 0}),
                      std::nullopt, false, false, false);
    }
    // Comes after the faulty vertex or edge is added, so those belong to the state that a refusal
    // has to preserve.
    const StateSnapshot before = SnapshotBeforeNormalizing(StateOf(builder));
    auto built = builder.BuildWithNormalizedFaces();
    if (!row.loose_vertex && !row.foreign_edge) {
      ASSERT_TRUE(built.has_value()) << built.error().message;
      EXPECT_EQ(built->faces_normalized, row.normalized);
      const detail::ModelState& state = *built->model.GetState();
      ExpectValidModel(state);
      auto owners = detail::ValidateModelWithOwners(state, 1);
      ASSERT_TRUE(owners.has_value()) << owners.error().message;
      // The sizes are asserted first because the loop reads both tables by the same index.
      ASSERT_EQ(state.owner_contexts.size(), owners->size());
      for (uint64_t id = 0; id < owners->size(); ++id) {
        ASSERT_EQ(state.owner_contexts[id], (*owners)[id]) << "entity " << id;
      }
      continue;
    }
    ASSERT_FALSE(built.has_value());
    // Compared before Build is called, so that a change made by Build could not be mistaken for
    // one left by the refused call.
    EXPECT_EQ(FirstDifference(before, Snapshot(StateOf(builder))), "");
    // The same builder is used again, which works as a comparison only because the refusal left
    // its contents in place.
    const auto by_build = builder.Build();
    ASSERT_FALSE(by_build.has_value());
    EXPECT_EQ(built.error(), by_build.error());
  }
}

}  // namespace
}  // namespace model::test
