/*
 * Checks which entities the collecting functions gather from a start or a selection, and in what
 * order. Most tests build prisms with a ModelBuilder, pick a start by its index in the Prism
 * record, and compare lists of entity ids. Edges and faces are numbered by corner, so the expected
 * neighbours follow from the index. Lists compared as they stand check order as well as contents;
 * lists sorted on both sides check contents alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#include "model/Curve.h"
#include "model/EdgeInsertionResult.h"
#include "model/FaceFill.h"
#include "model/ModelBuilder.h"
#include "model/ModelOperation.h"
#include "tools/SurfaceCollection.h"

namespace tools::surface_collection_test {
namespace {

using Ids = std::vector<uint64_t>;

// Keeps the input order and any repeats, so comparing two id lists also catches a wrong order or
// an entity collected twice.
Ids IdsOf(const std::vector<model::Entity>& elements) {
  Ids ids;
  for (const model::Entity& element : elements) ids.push_back(element.GetId().GetValue());
  return ids;
}

// Accepts vectors of edges or faces by copying them into entities. The call inside picks the plain
// overload, which wins over a template on an equal match, so this doesn't recurse.
template <typename T>
Ids IdsOf(const std::vector<T>& elements) {
  return IdsOf(std::vector<model::Entity>(elements.begin(), elements.end()));
}

// Works on a copy, so the caller's list keeps its order. Repeated ids stay in and still make a
// comparison fail.
Ids Sorted(Ids ids) {
  std::ranges::sort(ids);
  return ids;
}

Ids Concat(Ids a, const Ids& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// How the prism's vertical edges and side faces are drawn.
struct PrismStyle {
  // Vertical edge i lies between side faces i - 1 and i.
  std::vector<bool> soft_verticals;
  // Applies only to verticals that soft_verticals marks; the others stay visible.
  bool hide_verticals = false;
  // The listed verticals are smooth but not soft.
  bool smooth_only = false;
  std::optional<size_t> hidden_side;
  // Puts the face chosen by hidden_side on an invisible layer in place of setting its own hidden
  // flag. Without hidden_side no face is affected.
  bool hide_side_by_layer = false;
  // Paints the side faces only; caps and edges stay unpainted.
  std::optional<model::Material> side_material;
};

// A prism over a regular polygon of `sides` corners: side face i runs from bottom corner i to i + 1.
struct Prism {
  // Edge i of bottom and top runs from corner i to the next corner, and vertical i rises at corner
  // i.
  std::vector<model::Edge> bottom, top, verticals;
  std::vector<model::Face> sides;
  // Placeholders until AddPrism assigns the real caps.
  model::Face bottom_cap{{}, model::EntityId()}, top_cap = bottom_cap;

  std::vector<model::Edge> Edges() const {
    std::vector<model::Edge> edges = bottom;
    edges.insert(edges.end(), top.begin(), top.end());
    edges.insert(edges.end(), verticals.begin(), verticals.end());
    return edges;
  }
  std::vector<model::Face> Faces() const {
    std::vector<model::Face> faces = sides;
    faces.push_back(bottom_cap);
    faces.push_back(top_cap);
    return faces;
  }
  // Three edges per corner, then the sides and two caps: 12 + 6 = 18 ids for a box.
  Ids AllIds() const { return Concat(IdsOf(Edges()), IdsOf(Faces())); }
};

// Builds corners, then edges, then faces. Adjacent faces use the same edge objects, and that
// sharing is what lets a walk pass from one face to the next. The polygon has radius 1 around x0.
Prism AddPrism(model::ModelBuilder& builder, const model::Entities& context, size_t sides, double x0,
               const PrismStyle& style = {}) {
  std::vector<model::Vertex> low, high;
  for (size_t i = 0; i < sides; ++i) {
    const double angle = 2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(sides);
    low.push_back(builder.AddVertex(context, {x0 + std::cos(angle), std::sin(angle), 0}));
    high.push_back(builder.AddVertex(context, {x0 + std::cos(angle), std::sin(angle), 1}));
  }
  Prism prism;
  for (size_t i = 0; i < sides; ++i) {
    // Wraps the last corner to the first: with four sides, corner 3 joins corner 0.
    const size_t next = (i + 1) % sides;
    // A list shorter than the number of sides leaves the remaining verticals hard, so the default
    // empty list gives a prism without soft edges.
    const bool soft = i < style.soft_verticals.size() && style.soft_verticals[i];
    prism.bottom.push_back(builder.AddEdge(context, low[i], low[next], std::nullopt, false, false, false));
    prism.top.push_back(builder.AddEdge(context, high[i], high[next], std::nullopt, false, false, false));
    // smooth_only drops the soft flag but keeps the smooth one.
    prism.verticals.push_back(builder.AddEdge(context, low[i], high[i], std::nullopt, soft && !style.smooth_only, soft,
                                              soft && style.hide_verticals));
  }
  const auto face = [&](const std::vector<std::pair<model::Edge, bool>>& uses, std::optional<model::Material> material,
                        bool hidden) {
    std::vector<model::EdgeUse> made;
    for (const auto& [edge, reversed] : uses) made.push_back(builder.AddEdgeUse(context, edge, reversed));
    const model::Loop loop = builder.AddLoop(context, made);
    return builder.AddFace(context, std::span(&loop, 1), material, hidden, std::nullopt);
  };
  std::optional<model::Layer> hidden_layer;
  if (style.hide_side_by_layer) hidden_layer = builder.AddLayer("Hidden", {}, false);
  for (size_t i = 0; i < sides; ++i) {
    const size_t next = (i + 1) % sides;
    // An unset hidden_side equals no index, so no side is hidden by default.
    const bool hidden = style.hidden_side == i;
    // Goes along the bottom, up the next vertical, back along the top and down vertical i, which
    // is counter-clockwise seen from outside. The neighbours test expects a face's edges in this
    // same order.
    prism.sides.push_back(face(
        {{prism.bottom[i], false}, {prism.verticals[next], false}, {prism.top[i], true}, {prism.verticals[i], true}},
        style.side_material, hidden && !style.hide_side_by_layer));
    if (hidden && hidden_layer) {
      EXPECT_TRUE(builder.SetElementLayer(prism.sides.back(), *hidden_layer).has_value());
    }
  }
  std::vector<std::pair<model::Edge, bool>> below, above;
  // Walks the bottom edges backwards, so the loop is clockwise from above and the cap faces down.
  // The test comes before the decrement, so the unsigned index visits 3, 2, 1, 0 for a box and
  // stops without wrapping.
  for (size_t i = sides; i-- > 0;) below.emplace_back(prism.bottom[i], true);
  for (const model::Edge& edge : prism.top) above.emplace_back(edge, false);
  prism.bottom_cap = face(below, std::nullopt, false);
  prism.top_cap = face(above, std::nullopt, false);
  return prism;
}

// One prism, or several side by side, in the root of a fresh model.
struct PrismModel {
  model::Model model;
  std::vector<Prism> prisms;
  model::Group group{{}, model::EntityId()};

  PrismModel(size_t count, size_t sides, const PrismStyle& style = {}) {
    model::ModelBuilder builder;
    const model::Entities root = builder.RootEntities();
    // Centres lie 3 apart and the radius is 1, so neighbouring prisms keep a gap of at least 1 and
    // share no geometry.
    for (size_t i = 0; i < count; ++i)
      prisms.push_back(AddPrism(builder, root, sides, 3.0 * static_cast<double>(i), style));
    // Gives the tests an entity that is neither an edge nor a face.
    group = builder.AddGroup(root, "", builder.AddComponentDefinition(""), {}, std::nullopt, false);
    auto built = builder.Build();
    EXPECT_TRUE(built.has_value());
    model = std::move(*built);
  }
};

constexpr size_t kCylinderSides = 8;

TEST(SurfaceCollectionTest, SurfaceGathersTheSideFacesAcrossSoftEdgesThenTheVisibleSoftEdges) {
  for (const bool hide_verticals : {false, true}) {
    SCOPED_TRACE(hide_verticals ? "hidden soft edges" : "visible soft edges");
    const PrismModel m(1, kCylinderSides,
                       {.soft_verticals = std::vector<bool>(kCylinderSides, true), .hide_verticals = hide_verticals});
    const Prism& cylinder = m.prisms.front();
    const Ids found = IdsOf(CollectSurface(cylinder.sides[2]));
    const size_t faces = kCylinderSides;
    // Hiding a soft edge doesn't stop it joining faces; it only keeps the edge out of the result.
    // That gives 8 entities when hidden and 8 + 8 = 16 when visible.
    ASSERT_EQ(found.size(), hide_verticals ? faces : faces + kCylinderSides);
    EXPECT_EQ(found.front(), cylinder.sides[2].GetId().GetValue());
    EXPECT_EQ(Sorted({found.begin(), found.begin() + faces}), Sorted(IdsOf(cylinder.sides)));
    EXPECT_EQ(Sorted({found.begin() + faces, found.end()}), hide_verticals ? Ids{} : Sorted(IdsOf(cylinder.verticals)));
  }
}

TEST(SurfaceCollectionTest, SurfaceDoesNotJoinFacesAcrossSmoothOnlyEdges) {
  const PrismModel m(1, kCylinderSides,
                     {.soft_verticals = std::vector<bool>(kCylinderSides, true), .smooth_only = true});
  const Prism& cylinder = m.prisms.front();
  // The smooth edges around the start aren't reported either.
  EXPECT_EQ(IdsOf(CollectSurface(cylinder.sides[2])), Ids{cylinder.sides[2].GetId().GetValue()});
}

TEST(SurfaceCollectionTest, SurfaceNeitherReportsNorCrossesAHiddenNeighbour) {
  // Faces 0, 1 and 2 are joined by soft edges 1 and 2; face 1 is hidden, so face 2 lies beyond reach.
  for (const bool by_layer : {false, true}) {
    SCOPED_TRACE(by_layer ? "on a hidden layer" : "hidden");
    const PrismModel m(
        1, 4, {.soft_verticals = {false, true, true, false}, .hidden_side = 1, .hide_side_by_layer = by_layer});
    const Prism& box = m.prisms.front();
    // Vertical 1 borders the visible start, so it is reported although the face beyond it is not.
    EXPECT_EQ(IdsOf(CollectSurface(box.sides[0])), IdsOf(std::vector<model::Entity>{box.sides[0], box.verticals[1]}));
    // A hidden start is still collected, and the walk goes on from it.
    EXPECT_EQ(Sorted(IdsOf(CollectSurface(box.sides[1]))),
              Sorted(IdsOf(std::vector<model::Entity>{box.sides[1], box.sides[0], box.sides[2], box.verticals[1],
                                                      box.verticals[2]})));
  }
}

TEST(SurfaceCollectionTest, WalksStartingAnywhereButTheirOwnKindReturnTheStartAlone) {
  PrismModel m(1, 4, {.soft_verticals = std::vector<bool>(4, true)});
  const Prism box = m.prisms.front();
  // The handle is taken before the erase, so its id can still be compared afterwards.
  const model::Face erased = box.top_cap;
  {
    auto operation = m.model.BeginOperation("Erase");
    ASSERT_TRUE(operation.has_value());
    ASSERT_TRUE(m.model.GetRootEntities().EraseEntity(*operation, erased).has_value());
    ASSERT_TRUE(operation->Commit().has_value());
  }
  const model::Entity vertex = box.bottom[0].GetStart();
  // An edge is no start for a surface walk, even though it borders faces. It is missing from the
  // second list because the other walks do go on from an edge.
  for (const model::Entity& start : {model::Entity(box.bottom[0]), model::Entity(m.group), model::Entity(erased)}) {
    EXPECT_EQ(IdsOf(CollectSurface(start)), Ids{start.GetId().GetValue()});
  }
  for (const model::Entity& start : {model::Entity(m.group), model::Entity(erased), vertex}) {
    EXPECT_EQ(IdsOf(CollectConnected(start)), Ids{start.GetId().GetValue()});
    EXPECT_EQ(IdsOf(CollectNeighbours(start)), Ids{start.GetId().GetValue()});
    EXPECT_EQ(IdsOf(CollectCurve(start)), Ids{start.GetId().GetValue()});
  }
}

TEST(SurfaceCollectionTest, CurveGathersTheWholeCircleButLeavesAPlainLineAlone) {
  model::Model model;
  auto operation = model.BeginOperation("Draw");
  ASSERT_TRUE(operation.has_value());
  const model::Entities root = model.GetRootEntities();
  std::vector<cgmath::Point3<double>> around;
  // The 13th point reuses angle 0 through i % 12, so it equals the first exactly. The sine of a
  // computed full turn would be slightly off zero and might leave the circle open.
  for (int i = 0; i <= 12; ++i) {
    const double angle = 2 * std::numbers::pi * (i % 12) / 12;
    around.push_back({std::cos(angle), std::sin(angle), 0});
  }
  const std::vector<model::Edge> circle = root.AddCurve(*operation, around, true, {}).value().edges;
  const model::Edge line = root.AddEdge(*operation, {5, 0, 0}, {6, 0, 0}, std::nullopt, {}).value().edges.front();
  ASSERT_TRUE(operation->Commit().has_value());

  ASSERT_EQ(circle.size(), 12u);
  // The first comparison pins the order to the curve's own edge list; the second confirms that
  // these are the twelve edges drawn.
  EXPECT_EQ(IdsOf(CollectCurve(circle[5])), IdsOf(circle[5].GetCurve()->GetEdges()));
  EXPECT_EQ(Sorted(IdsOf(CollectCurve(circle[5]))), Sorted(IdsOf(circle)));
  EXPECT_EQ(IdsOf(CollectCurve(line)), Ids{line.GetId().GetValue()});
}

TEST(SurfaceCollectionTest, ConnectedGathersAClosedBoxEdgesFirstThenFaces) {
  const PrismModel m(1, 4);
  const Prism& box = m.prisms.front();
  const Ids edges = Sorted(IdsOf(box.Edges()));
  const Ids faces = Sorted(IdsOf(box.Faces()));
  // Starting from an edge or from a face must reach the same 18 entities, with the 12 edges ahead
  // of the 6 faces.
  for (const model::Entity& start : {model::Entity(box.verticals[2]), model::Entity(box.sides[1])}) {
    const Ids found = IdsOf(CollectConnected(start));
    ASSERT_EQ(found.size(), 18u);
    EXPECT_EQ(Sorted({found.begin(), found.begin() + 12}), edges);
    EXPECT_EQ(Sorted({found.begin() + 12, found.end()}), faces);
  }
  // The start leads its own kind: an edge comes at index 0, a face at index 12, right after the
  // edges.
  EXPECT_EQ(IdsOf(CollectConnected(box.verticals[2])).front(), box.verticals[2].GetId().GetValue());
  EXPECT_EQ(IdsOf(CollectConnected(box.sides[1]))[12], box.sides[1].GetId().GetValue());
}

TEST(SurfaceCollectionTest, ConnectedStaysWithinOneBoxAndTheUnionKeepsFirstSeenOrder) {
  const PrismModel m(2, 4);
  const Prism& first = m.prisms[0];
  const Prism& second = m.prisms[1];
  EXPECT_EQ(Sorted(IdsOf(CollectConnected(first.top[0]))), Sorted(first.AllIds()));

  // The group is skipped; the second edge of the first box is already collected.
  const std::vector<model::Entity> picked{m.group, first.top[0], first.bottom[1], second.sides[3]};
  const Ids found = IdsOf(CollectConnectedAll(picked));
  // Two boxes of 18 make 36. A second walk over the first box would add its entities again and
  // break this count.
  ASSERT_EQ(found.size(), 36u);
  EXPECT_EQ(Ids(found.begin(), found.begin() + 18), IdsOf(CollectConnected(first.top[0])));
  EXPECT_EQ(Ids(found.begin() + 18, found.end()), IdsOf(CollectConnected(second.sides[3])));
  // With nothing to walk from, the union is empty, whereas CollectConnected returns a group by
  // itself.
  EXPECT_TRUE(CollectConnectedAll(std::vector<model::Entity>{m.group}).empty());
}

TEST(SurfaceCollectionTest, NeighboursOfAFaceAreItsEdgesAndOfAnEdgeItsFaces) {
  const PrismModel m(1, 4);
  const Prism& box = m.prisms.front();
  EXPECT_EQ(
      IdsOf(CollectNeighbours(box.sides[0])),
      IdsOf(std::vector<model::Entity>{box.sides[0], box.bottom[0], box.verticals[1], box.top[0], box.verticals[0]}));
  // Only the edge's place at the front is fixed; the order of its two faces is left open, hence
  // the sorting.
  EXPECT_EQ(Sorted(IdsOf(CollectNeighbours(box.verticals[1]))),
            Sorted(IdsOf(std::vector<model::Entity>{box.verticals[1], box.sides[0], box.sides[1]})));
  EXPECT_EQ(IdsOf(CollectNeighbours(box.verticals[1])).front(), box.verticals[1].GetId().GetValue());
}

TEST(SurfaceCollectionTest, SameMaterialPicksTheCandidatesPaintedLikeTheSelection) {
  model::ModelBuilder builder;
  const model::Material red = builder.AddMaterial("Red", {.red = 1.0f});
  const model::Material blue = builder.AddMaterial("Blue", {.blue = 1.0f});
  const model::Entities root = builder.RootEntities();
  const Prism box = AddPrism(builder, root, 4, 0, {.side_material = red});
  const model::Edge blue_edge = builder.AddEdge(root, builder.AddVertex(root, {5, 0, 0}),
                                                builder.AddVertex(root, {6, 0, 0}), blue, false, false, false);
  const model::Group red_group = builder.AddGroup(root, "", builder.AddComponentDefinition(""), {}, red, false);
  auto built = builder.Build();
  ASSERT_TRUE(built.has_value());

  // The mix of kinds shows that paint alone decides, whether on a face, an edge or a group. Side 1
  // is left out on purpose: it serves as a selection that isn't a candidate.
  const std::vector<model::Entity> candidates{box.sides[0], box.top_cap, blue_edge, red_group, box.sides[2]};
  // Results come from the candidates and keep their order, not that of the selection. Selecting
  // side 1 therefore doesn't return it, while red_group and blue_edge return themselves because
  // they are candidates. An unpainted selection matches nothing, not even the unpainted top cap.
  const struct {
    const char* name;
    std::vector<model::Entity> selected;
    std::vector<model::Entity> expected;
  } cases[] = {
      {"unpainted selection", {box.top_cap, box.bottom[0]}, {}},
      {"red face", {box.sides[1]}, {box.sides[0], red_group, box.sides[2]}},
      {"red group and blue edge", {red_group, blue_edge}, {box.sides[0], blue_edge, red_group, box.sides[2]}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IdsOf(CollectSameMaterial(c.selected, candidates)), IdsOf(c.expected));
  }
  EXPECT_EQ(GetPaintedMaterial(red_group)->GetId(), red.GetId());
  EXPECT_FALSE(GetPaintedMaterial(box.top_cap).has_value());
  // A vertex yields no material instead of failing.
  EXPECT_FALSE(GetPaintedMaterial(box.bottom[0].GetStart()).has_value());
}

}  // namespace
}  // namespace tools::surface_collection_test
