// Every entry that moves or adds vertices, guides or annotations inside a placed definition, through one and two
// placements: at the world edge of the coordinate range (or, for copies carried the other way, at the edge of the
// contents' own range) the edit is made and the project saves and reopens, a millimetre beyond it the edit is
// refused with the range named and the model unchanged.
#include <gtest/gtest.h>

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "SolidShapes.h"
#include "ValidModel.h"
#include "model/Bevel.h"
#include "model/ComponentDefinition.h"
#include "model/ComponentInstance.h"
#include "model/DrawingElement.h"
#include "model/Edge.h"
#include "model/EdgeInsertionResult.h"
#include "model/Entities.h"
#include "model/EntitySnapshot.h"
#include "model/ExtrusionPlan.h"
#include "model/Face.h"
#include "model/FaceFill.h"
#include "model/Group.h"
#include "model/Guide.h"
#include "model/LinearDimension.h"
#include "model/MeshPolygon.h"
#include "model/Model.h"
#include "model/ModelBuilder.h"
#include "model/SectionPlane.h"
#include "model/Text.h"
#include "model/ValueChecks.h"
#include "model/Vertex.h"
#include "model/project/DecodeProject.h"
#include "model/project/EncodeProject.h"

namespace model::test {
namespace {

using Affine = cgmath::Affine3<double>;
using P3 = cgmath::Point3<double>;
using V3 = cgmath::Vector3<double>;

// The contents' x that the placements put at the world edge of the range.
constexpr double kEdge = 10;
// Shared by the AddEdge, AddEdges and AddCurve entries. The accept callback stays empty, so no
// test code takes part in choosing what gets filled.
const FaceFill kFillFromExisting{.fill = true, .accept = {}, .fill_from_existing = true};

using Done = std::expected<void, ModelError>;

// Edits return different value types, while ReachCase::run has one signature. This throws the
// value away and keeps the error, so every entry reports as Done.
template <typename T>
Done Drop(const std::expected<T, ModelError>& result) {
  if (!result) return std::unexpected(result.error());
  return {};
}

// One row of the table. The test calls fill while the model is being built and run inside an open
// operation on the finished model, so run has to look up its vertices, edges or faces again
// through contents.
struct ReachCase {
  std::string name;
  // Fills the placed contents.
  std::function<void(ModelBuilder&, const Entities&)> fill;
  // Edits the contents so that their farthest x is `reach`.
  std::function<Done(const ModelOperation&, const Entities&, double reach)> run;
  // The refusal just beyond the edge; none where the entry cannot carry anything past what is there.
  std::optional<std::string> beyond_message;
};

// Each call adds two vertices of its own, so two loose edges share none, even when their ends
// coincide.
void AddLooseEdge(ModelBuilder& builder, const Entities& contents, const P3& start, const P3& end) {
  builder.AddEdge(contents, builder.AddVertex(contents, start), builder.AddVertex(contents, end), std::nullopt, false,
                  false, false);
}

// Compares coordinates exactly, without a tolerance. The entries dereference the result unchecked,
// so they must ask for a position that their fill wrote with the same values.
std::optional<Vertex> VertexAt(const Entities& contents, const P3& position) {
  for (const Vertex& vertex : contents.GetVertices()) {
    if (vertex.GetPosition() == position) return vertex;
  }
  return std::nullopt;
}

// The lambdas at the top are the fills and moves that several entries share. Most fills put their
// geometry at x = 1, so an edit by reach - 1 lands on reach: 1 + 9 = 10 at the edge, 1 + 9.001 =
// 10.001 beyond it.
std::vector<ReachCase> ReachCases() {
  const auto nothing = [](ModelBuilder&, const Entities&) {};
  const auto loose_edge = [](ModelBuilder& builder, const Entities& contents) {
    AddLooseEdge(builder, contents, {0, 5, 0}, {1, 5, 0});
  };
  // Its far end already lies on the world edge before the edit, for an entry that must work there
  // without moving outwards.
  const auto edge_to_the_edge = [](ModelBuilder& builder, const Entities& contents) {
    AddLooseEdge(builder, contents, {0, 5, 0}, {kEdge, 5, 0});
  };
  const auto text = [](ModelBuilder& builder, const Entities& contents) {
    builder.AddText(contents, "note", {1, 0, 0}, {0, 1, 0}, std::nullopt, false, TextStyle{});
  };
  const auto guide = [](ModelBuilder& builder, const Entities& contents) {
    builder.AddGuide(contents, {1, 0, 0}, {0, 1, 0}, false);
  };
  // The square lies in the plane x = 1, so its normal runs along x and an extrusion by a distance
  // moves it straight towards or away from the edge.
  const auto square_facing_x = [](ModelBuilder& builder, const Entities& contents) {
    SolidShapes(builder, contents).AddFace({{{1, 2, 0}, {1, 3, 0}, {1, 3, 1}, {1, 2, 1}}});
  };
  // A pure translation along x. Entries call it with reach - 1, which is 9 at the edge and 9.001
  // beyond it.
  const auto move_by = [](double dx) { return Affine::Translation({dx, 0, 0}); };
  // A component holding only a text at x = 1, placed at the identity.
  const auto placed_text = [](ModelBuilder& builder, const Entities& contents) {
    const ComponentDefinition noted = builder.AddComponentDefinition("Note");
    builder.AddText(noted.GetEntities(), "note", {1, 0, 0}, {0, 1, 0}, std::nullopt, false, TextStyle{});
    builder.AddComponentInstance(contents, "", noted, Affine(), std::nullopt, false);
  };
  // The west end of the contents' own range lies 1 m beyond what these fill in, at x = 1 - kMaxCoordinate.
  constexpr double kWest = 1 - kMaxCoordinate;
  // The placements shift this by kMaxCoordinate - kEdge, so in the world it stands at x = 1 - 10 =
  // -9 and its copy near -10. The world range is far from being reached there, which leaves the
  // contents' own range as the one limit that can refuse the copy.
  const auto text_at_west = [](ModelBuilder& builder, const Entities& contents) {
    builder.AddText(contents, "note", {kWest, 0, 0}, {0, 1, 0}, std::nullopt, false, TextStyle{});
  };
  const auto guide_at_west = [](ModelBuilder& builder, const Entities& contents) {
    builder.AddGuide(contents, {kWest, 0, 0}, {0, 1, 0}, false);
  };
  // The first point is the western one and therefore the one that meets the end of the range. The
  // second stays 1 m inside it.
  const auto dimension_at_west = [](ModelBuilder& builder, const Entities& contents) {
    builder.AddLinearDimension(contents, {kWest, 0, 0}, {kWest + 1, 0, 0}, {0, 1, 0}, "", false);
  };
  const auto section_at_west = [](ModelBuilder& builder, const Entities& contents) {
    builder.AddSectionPlane(contents, {kWest, 0, 0}, {1, 0, 0}, "cut", "A", false, false);
  };
  // Copies by -(1 + reach - kEdge) along x: at the edge the copy lies at -kMaxCoordinate, 1 mm further beyond.
  const auto copy_west = [](const ModelOperation& operation, const Entities& contents,
                            const std::vector<DrawingElement>& elements, double reach) {
    // With reach = 10 the shift is -1 and the copy lands exactly on -kMaxCoordinate. With reach =
    // 10.001 it is -1.001, which is past it. A larger reach thus means further west here, so these
    // entries fit the same test loop as the others.
    return Drop(contents.CopyEntities(operation, elements, Affine::Translation({kEdge - reach - 1, 0, 0})));
  };
  return {
      {"MoveVertices", loose_edge,
       [](const ModelOperation& operation, const Entities& contents, double reach) {
         const std::vector<Vertex> vertices{*VertexAt(contents, {1, 5, 0})};
         // One offset for the one vertex. The edge's other end stays at x = 0, so only the moved
         // vertex can leave the range.
         const std::vector<V3> offsets{{reach - 1, 0, 0}};
         return contents.MoveVertices(operation, vertices, offsets);
       },
       CoordinateRangeMessage("resulting vertex position")},
      {"AddEdge", nothing,
       [](const ModelOperation& operation, const Entities& contents, double reach) {
         return Drop(contents.AddEdge(operation, {0, 6, 0}, {reach, 6, 0}, std::nullopt, kFillFromExisting));
       },
       CoordinateRangeMessage("edge endpoints")},
      {"AddEdges", nothing,
       [](const ModelOperation& operation, const Entities& contents, double reach) {
         // The last point repeats the first, so the three segments close a triangle. Two of its
         // corners lie at reach, and the first segment already runs out to it.
         const std::vector<P3> points{{0, 6, 0}, {reach, 6, 0}, {reach, 7, 0}, {0, 6, 0}};
         return Drop(contents.AddEdges(operation, points, std::nullopt, kFillFromExisting));
       },
       CoordinateRangeMessage("edge endpoints")},
      {"AddCurve", nothing,
       [](const ModelOperation& operation, const Entities& contents, double reach) {
         // Unlike the AddEdges points these do not return to the start, so the curve stays open.
         const std::vector<P3> points{{0, 6, 0}, {reach, 6, 0}, {reach, 7, 0}};
         return Drop(contents.AddCurve(operation, points, false, kFillFromExisting));
       },
       CoordinateRangeMessage("curve points")},
      {"AddMesh", nothing,
       [](const ModelOperation& operation, const Entities& contents, double reach) {
         const std::vector<P3> points{{0, 0, 0}, {reach, 0, 0}, {0, 1, 0}};
         // The polygon names its corners by index into points. Index 1 is the corner at reach.
         const std::vector<MeshPolygon> polygons{{{0, 1, 2}, std::nullopt}};
         return Drop(contents.AddMesh(operation, points, polygons, {}));
       },
       CoordinateRangeMessage("mesh points")},
      {"ExtrudeEdges",
       [](ModelBuilder& builder, const Entities& contents) {
         // The edge runs along y, across the direction of the extrusion, so the extruded strip has
         // a width and both of its far corners arrive at reach together.
         AddLooseEdge(builder, contents, {1, 8, 0}, {1, 9, 0});
       },
       [](const ModelOperation& operation, const Entities& contents, double reach) {
         return Drop(contents.ExtrudeEdges(operation, contents.GetEdges(), {reach - 1, 0, 0}));
       },
       CoordinateRangeMessage("edge endpoints")},
      {"Extrude", square_facing_x,
       [](const ModelOperation& operation, const Entities& contents, double reach) {
         const Face face = contents.GetFaces().front();
         // The distance is measured along the face's normal, which may point to either side. For
         // reach = 10 it is 9 if the normal points to +x and -9 if it points to -x, so the far end
         // comes out at x = 10 both ways.
         const double along = face.GetNormal()->x > 0 ? reach - 1 : 1 - reach;
         return Drop(face.Extrude(operation, along, Affine()));
       },
       CoordinateRangeMessage("extruded geometry")},
      {"ExtrudeAlong", square_facing_x,
       [](const ModelOperation& operation, const Entities& contents, double reach) {
         // The z part makes the direction slant off the normal, while x still grows by reach - 1.
         // The refusal expected is the one for edge endpoints, not the one that Extrude gives.
         return Drop(contents.GetFaces().front().ExtrudeAlong(contents, operation, {reach - 1, 0, 0.5}));
       },
       CoordinateRangeMessage("edge endpoints")},
      {"Sweep",
       [](ModelBuilder& builder, const Entities& contents) {
         // This square lies at x = 0 instead of x = 1, because the sweep's path starts in its
         // plane and runs the whole way to reach.
         SolidShapes(builder, contents).AddFace({{{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}}});
       },
       [](const ModelOperation& operation, const Entities& contents, double reach) {
         // Starts at the centre of the square and runs straight along its normal, so the far end
         // of the swept shape lies flat at x = reach.
         const std::vector<P3> path{{0, 0.5, 0.5}, {reach, 0.5, 0.5}};
         return contents.GetFaces().front().Sweep(operation, path);
       },
       CoordinateRangeMessage("swept geometry")},
      // Dividing, merging and beveling keep within what is there: at the edge they work.
      {"DivideEdge", edge_to_the_edge,
       [](const ModelOperation& operation, const Entities& contents, double) {
         // The reach is ignored, since the edge from 0 to kEdge sets the extent and the new
         // vertices lie between its ends. Without a beyond message the test runs this entry at the
         // edge only.
         return Drop(contents.DivideEdge(operation, contents.GetEdges().front(), 7));
       },
       std::nullopt},
      {"MergeVertices",
       [](ModelBuilder& builder, const Entities& contents) {
         AddLooseEdge(builder, contents, {0, 5, 0}, {kEdge, 5, 0});
         // The far ends of the two edges differ, at (10, 5) and (9, 6), and are the pair to be
         // merged. The near ends differ as well, at y = 5 and y = 7, so the edges do not fall onto
         // each other after the merge.
         AddLooseEdge(builder, contents, {0, 7, 0}, {kEdge - 1, 6, 0});
       },
       [](const ModelOperation& operation, const Entities& contents, double) {
         return contents.MergeVertices(operation, *VertexAt(contents, {kEdge, 5, 0}),
                                       *VertexAt(contents, {kEdge - 1, 6, 0}));
       },
       std::nullopt},
      {"Bevel",
       [](ModelBuilder& builder, const Entities& contents) {
         // The box spans x from 6 to 10, so one whole side of it lies on the world edge before the
         // bevel.
         SolidShapes(builder, contents).AddBox({kEdge - 4, 0, 0}, {kEdge, 4, 4});
       },
       [](const ModelOperation& operation, const Entities& contents, double) -> Done {
         for (const Edge& edge : contents.GetEdges()) {
           const P3 a = edge.GetStartPosition();
           const P3 b = edge.GetEnd().GetPosition();
           // Only one edge of the box has both ends at x = 10 and y = 4: the one that runs along
           // z. Exact comparison works because the corners are small whole numbers.
           if (a.x != kEdge || b.x != kEdge || a.y != 4 || b.y != 4) continue;
           return contents.Bevel(operation, std::vector{edge}, BevelOptions{.distance = 1, .segments = 4}, Affine(),
                                 {});
         }
         // Reached only if the box lacks that edge. The error then shows up as a failure of this
         // entry instead of the bevel being skipped unnoticed.
         return std::unexpected(ModelError::Geometry("no edge at the corner"));
       },
       std::nullopt},
      {"AddGuide", nothing,
       [](const ModelOperation& operation, const Entities& contents, double reach) {
         return Drop(contents.AddGuide(operation, {reach, 0, 0}, {0, 1, 0}));
       },
       CoordinateRangeMessage("guide position")},
      {"AddText", nothing,
       [](const ModelOperation& operation, const Entities& contents, double reach) {
         return Drop(contents.AddText(operation, "note", {reach, 0, 0}, {0, 1, 0}, TextStyle{}));
       },
       CoordinateRangeMessage("text point and leader")},
      {"AddLinearDimension", nothing,
       [](const ModelOperation& operation, const Entities& contents, double reach) {
         // The first point and the offset stay near the origin, so the second point alone decides
         // whether the dimension fits.
         return Drop(contents.AddLinearDimension(operation, {0, 0, 0}, {reach, 0, 0}, {0, 1, 0}, ""));
       },
       CoordinateRangeMessage("dimension points and offset")},
      {"AddSectionPlane", nothing,
       [](const ModelOperation& operation, const Entities& contents, double reach) {
         // The plane faces along x and its point lies at reach.
         return Drop(contents.AddSectionPlane(operation, {{reach, 0, 0}, {1, 0, 0}}, "cut", "A"));
       },
       CoordinateRangeMessage("section plane point")},
      {"TransformEntities of an edge", loose_edge,
       [move_by](const ModelOperation& operation, const Entities& contents, double reach) {
         const std::vector<Edge> edges = contents.GetEdges();
         // The call takes DrawingElement values, so the typed list is converted element by
         // element. The other entries that transform, copy or capture do the same.
         const std::vector<DrawingElement> elements(edges.begin(), edges.end());
         return contents.TransformEntities(operation, elements, move_by(reach - 1));
       },
       "resulting vertex position is outside the supported range"},
      {"TransformEntities of a text", text,
       [move_by](const ModelOperation& operation, const Entities& contents, double reach) {
         const std::vector<Text> texts = contents.GetTexts();
         const std::vector<DrawingElement> elements(texts.begin(), texts.end());
         return contents.TransformEntities(operation, elements, move_by(reach - 1));
       },
       "resulting annotation geometry is outside the supported range"},
      {"TransformEntities of a guide", guide,
       [move_by](const ModelOperation& operation, const Entities& contents, double reach) {
         const std::vector<Guide> guides = contents.GetGuides();
         const std::vector<DrawingElement> elements(guides.begin(), guides.end());
         return contents.TransformEntities(operation, elements, move_by(reach - 1));
       },
       "resulting guide geometry is outside the supported range"},
      {"CopyEntities of a text", text,
       [move_by](const ModelOperation& operation, const Entities& contents, double reach) {
         const std::vector<Text> texts = contents.GetTexts();
         const std::vector<DrawingElement> elements(texts.begin(), texts.end());
         // The original stays at x = 1 and only the copy lies at reach, so a refusal has to come
         // from checking the copied position.
         return Drop(contents.CopyEntities(operation, elements, move_by(reach - 1)));
       },
       CoordinateRangeMessage("copied guide and annotation positions")},
      // Copied towards -x, where the placements keep them in the world, guides and annotations reach the edge of the
      // range in the contents' own coordinates, -kMaxCoordinate, and not beyond.
      {"CopyEntities of a text to the contents' own edge", text_at_west,
       [copy_west](const ModelOperation& operation, const Entities& contents, double reach) {
         const std::vector<Text> texts = contents.GetTexts();
         return copy_west(operation, contents, std::vector<DrawingElement>(texts.begin(), texts.end()), reach);
       },
       CoordinateRangeMessage("copied guide and annotation positions")},
      {"CopyEntities of a guide to the contents' own edge", guide_at_west,
       [copy_west](const ModelOperation& operation, const Entities& contents, double reach) {
         const std::vector<Guide> guides = contents.GetGuides();
         return copy_west(operation, contents, std::vector<DrawingElement>(guides.begin(), guides.end()), reach);
       },
       CoordinateRangeMessage("copied guide and annotation positions")},
      {"CopyEntities of a dimension to the contents' own edge", dimension_at_west,
       [copy_west](const ModelOperation& operation, const Entities& contents, double reach) {
         const std::vector<LinearDimension> dimensions = contents.GetDimensions();
         return copy_west(operation, contents, std::vector<DrawingElement>(dimensions.begin(), dimensions.end()),
                          reach);
       },
       CoordinateRangeMessage("copied guide and annotation positions")},
      {"CopyEntities of a section plane to the contents' own edge", section_at_west,
       [copy_west](const ModelOperation& operation, const Entities& contents, double reach) {
         const std::vector<SectionPlane> planes = contents.GetSectionPlanes();
         return copy_west(operation, contents, std::vector<DrawingElement>(planes.begin(), planes.end()), reach);
       },
       CoordinateRangeMessage("copied guide and annotation positions")},
      // A text placed by an instance is carried by the instance's placement.
      {"TransformEntities of an instance holding a text", placed_text,
       [move_by](const ModelOperation& operation, const Entities& contents, double reach) {
         const std::vector<ComponentInstance> instances = contents.GetInstances();
         const std::vector<DrawingElement> elements(instances.begin(), instances.end());
         // The instance's origin moves to 9 or 9.001 and stays inside the range in both runs. Only
         // the text inside it, 1 m further along, arrives at 10 or 10.001, so the refusal depends
         // on looking at what the instance holds and not just at where it stands.
         return contents.TransformEntities(operation, elements, move_by(reach - 1));
       },
       "resulting transformation is outside the supported range"},
      {"SetTransformation of an instance holding a text", placed_text,
       [move_by](const ModelOperation& operation, const Entities& contents, double reach) {
         // Sets the placement instead of adding to it. The instance starts at the identity, so the
         // outcome is the same as moving it by reach - 1.
         return contents.GetInstances().front().SetTransformation(operation, move_by(reach - 1));
       },
       CoordinateRangeMessage("placed contents")},
      {"AddInstance of a definition holding a text", placed_text,
       [move_by](const ModelOperation& operation, const Entities& contents, double reach) {
         // The definition is taken from the instance that fill placed. The first instance stays
         // where it is, and the new one carries the text to reach.
         const ComponentDefinition noted = contents.GetInstances().front().GetDefinition();
         return Drop(contents.AddInstance(operation, noted, move_by(reach - 1)));
       },
       CoordinateRangeMessage("placed contents")},
      {"PasteEntities of a text", text,
       [move_by](const ModelOperation& operation, const Entities& contents, double reach) -> Done {
         const std::vector<Text> texts = contents.GetTexts();
         const std::vector<DrawingElement> elements(texts.begin(), texts.end());
         auto snapshot = EntitySnapshot::Capture(contents, elements);
         // A failed capture is returned like a failed edit. It then counts as a failure at the
         // edge, and beyond it the code and message are compared with the expected ones.
         if (!snapshot) return std::unexpected(snapshot.error());
         return Drop(contents.PasteEntities(operation, *snapshot, move_by(reach - 1)));
       },
       "resulting annotation geometry is outside the supported range"},
      {"PasteEntities of an edge", loose_edge,
       [move_by](const ModelOperation& operation, const Entities& contents, double reach) -> Done {
         const std::vector<Edge> edges = contents.GetEdges();
         const std::vector<DrawingElement> elements(edges.begin(), edges.end());
         auto snapshot = EntitySnapshot::Capture(contents, elements);
         if (!snapshot) return std::unexpected(snapshot.error());
         // The captured edge runs from x = 0 to 1, so the pasted one runs from reach - 1 to reach
         // and just one of its ends can be out of range.
         return Drop(contents.PasteEntities(operation, *snapshot, move_by(reach - 1)));
       },
       "resulting vertex position is outside the supported range"},
  };
}

// The contents placed at x = kMaxCoordinate - kEdge in the world, by one group or by a group inside a group.
struct PlacedModel {
  Model model;
  // A handle to the innermost contents, through which the edits are made. Its coordinates are the
  // contents' own, not those of the world.
  Entities contents;
};

// Builds a fresh model with the filled contents under one or two groups and returns it with the
// entities to edit. Any value of placements other than 1 builds two groups, but the walk down to
// the contents expects exactly 1 or 2.
std::optional<PlacedModel> BuildPlaced(const ReachCase& c, int placements) {
  ModelBuilder builder;
  const ComponentDefinition inner = builder.AddComponentDefinition("");
  c.fill(builder, inner.GetEntities());
  // Maps x = kEdge in the contents to exactly kMaxCoordinate in the world, so the millimetre past
  // kEdge is also a millimetre past the range.
  const double shift = kMaxCoordinate - kEdge;
  if (placements == 1) {
    builder.AddGroup(builder.RootEntities(), "", inner, Affine::Translation({shift, 0, 0}), std::nullopt, false);
  } else {
    const ComponentDefinition outer = builder.AddComponentDefinition("");
    // Each group carries half of the shift, and the halves add up to the same total as the single
    // placement. Neither group alone brings the contents near the limit, so an edit is refused
    // correctly only if both placements are combined.
    builder.AddGroup(outer.GetEntities(), "", inner, Affine::Translation({shift / 2, 0, 0}), std::nullopt, false);
    builder.AddGroup(builder.RootEntities(), "", outer, Affine::Translation({shift / 2, 0, 0}), std::nullopt, false);
  }
  auto built = builder.Build();
  // EXPECT and an early return, because ASSERT works only in functions that return void. The
  // message after << is evaluated only on failure, so error() is not read from a successful
  // result.
  EXPECT_TRUE(built.has_value()) << built.error().message;
  if (!built) return std::nullopt;
  Model model = std::move(*built);
  Group group = model.GetRootEntities().GetGroups().front();
  // With two placements the first group found is the outer one, so one more step down leads to the
  // inner group.
  if (placements == 2) group = group.GetDefinition().GetEntities().GetGroups().front();
  const Entities contents = group.GetDefinition().GetEntities();
  // The handle was taken before the model is moved into the result and is used afterwards, so it
  // has to stay usable across a move of the Model.
  return PlacedModel{std::move(model), contents};
}

// Serves as a fingerprint for comparing the model before and after a refused edit, and as the
// input for reopening. The comparison needs equal models to encode to equal bytes. On failure it
// records the error and returns an empty vector.
std::vector<uint8_t> Saved(const Model& model) {
  auto bytes = project::EncodeProject(model, std::nullopt);
  EXPECT_TRUE(bytes.has_value()) << bytes.error();
  return bytes ? std::move(*bytes) : std::vector<uint8_t>{};
}

TEST(PlacedWorldReachTest, EditsInsidePlacedContentsReachTheWorldEdgeAndNotBeyond) {
  for (const ReachCase& c : ReachCases()) {
    for (const int placements : {1, 2}) {
      for (const bool beyond : {false, true}) {
        // Entries without a beyond message ignore reach, so a second run would only repeat the
        // first.
        if (beyond && !c.beyond_message) continue;
        SCOPED_TRACE(c.name + (placements == 1 ? ", one placement" : ", two placements") +
                     (beyond ? ", beyond" : ", at the edge"));
        // Every combination gets a model of its own, so no edit sees the results of an earlier
        // one.
        std::optional<PlacedModel> placed = BuildPlaced(c, placements);
        ASSERT_TRUE(placed.has_value());
        Model& model = placed->model;
        // Taken before the operation begins, so the later comparison covers everything done since.
        const std::vector<uint8_t> before = Saved(model);
        auto operation = model.BeginOperation(c.name);
        ASSERT_TRUE(operation.has_value());
        // The coordinates are in metres, so 1e-3 is the millimetre beyond the edge.
        const Done made = c.run(*operation, placed->contents, beyond ? kEdge + 1e-3 : kEdge);
        if (beyond) {
          EXPECT_FALSE(made.has_value()) << "accepted";
          // error() may be read only when the edit failed. If it was accepted, the check above has
          // already recorded that, and the loop still goes on to the rollback and the next
          // combination.
          if (!made) {
            EXPECT_EQ(made.error().code, ModelError::kInvalidArgument);
            EXPECT_EQ(made.error().message, *c.beyond_message);
          }
          // The operation must end before the model is compared with its earlier state. The bytes
          // therefore cover the refused edit together with the abort.
          operation->Abort();
          EXPECT_EQ(Saved(model), before);
          continue;
        }
        if (!made) {
          // Records the failure without leaving the test, so one broken entry does not hide the
          // results of those after it. The operation is not committed in that case.
          ADD_FAILURE() << made.error().message;
          continue;
        }
        ASSERT_TRUE(operation->Commit().has_value());
        // Checked after the commit and before saving, so a broken model is reported as such and
        // not just as a project that fails to save or open.
        ExpectValidModel(model);
        const std::vector<uint8_t> saved = Saved(model);
        // An empty result means that encoding failed and was already reported, so there is nothing
        // to reopen.
        ASSERT_FALSE(saved.empty());
        // Decodes the bytes just written, which catches an edit that is accepted at the edge but
        // leaves a project that cannot be opened again.
        const auto reopened = project::DecodeProject(saved);
        EXPECT_TRUE(reopened.has_value()) << reopened.error();
      }
    }
  }
}

}  // namespace
}  // namespace model::test
