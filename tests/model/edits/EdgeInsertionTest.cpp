// Tests of drawing one straight edge into a context, and of the coordinate range at every entry that makes geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <expected>
#include <functional>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "BuilderShapes.h"
#include "EditTestSupport.h"
#include "ValidModel.h"
#include "edits/EdgeDrawingSupport.h"
#include "model/ComponentDefinition.h"
#include "model/ExtrusionPlan.h"
#include "model/Face.h"
#include "model/FaceFill.h"
#include "model/Material.h"
#include "model/MeshPolygon.h"
#include "model/ValueChecks.h"

namespace model {
namespace edge_insertion_test {

using test::P3;
using test::drawing::CommitOutline;
using test::drawing::EdgeEnds;
using test::drawing::EmptyModel;
using test::drawing::kLineFill;
using test::drawing::kNoFill;

// A line whose ends lie inside two opposite sides has to break both of them before it can divide
// the face, and the counts of faces and edges show that it did. Validity is checked after the fill
// and again after the split, so a failure tells which of the two steps left the model broken.
TEST(EdgeInsertionTest, RectangleMakesAFaceAndALineAcrossSplitsIt) {
  Model model = EmptyModel();
  CommitOutline(model, test::Square(0, 0, 2), true, kLineFill);
  ASSERT_EQ(model.GetRootEntities().GetFaces().size(), 1u);
  test::ExpectValidModel(model);

  auto operation = model.BeginOperation("split");
  ASSERT_TRUE(operation.has_value());
  auto across = model.GetRootEntities().AddEdge(*operation, {1, 0, 0}, {1, 2, 0}, std::nullopt, kLineFill);
  // GoogleTest evaluates the streamed text only when the assertion fails, so error() is not called
  // on a result that holds a value.
  ASSERT_TRUE(across.has_value()) << across.error().message;
  ASSERT_TRUE(operation->Commit().has_value());
  // The result lists just the piece along the drawn line; the halves of the broken sides are not
  // in it.
  EXPECT_EQ(across->edges.size(), 1u);
  EXPECT_EQ(model.GetRootEntities().GetFaces().size(), 2u);
  // Four sides, two of them broken at their middles, make 4 + 2 = 6 edges, and the line across is
  // the seventh.
  EXPECT_EQ(model.GetRootEntities().GetEdges().size(), 7u);
  test::ExpectValidModel(model);
}

TEST(EdgeInsertionTest, FillPolicyDecidesWhetherAClosedTriangleGetsAFace) {
  const std::vector<P3> triangle{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  struct Case {
    std::string name;
    FaceFill fill;
    bool face;
  };
  // The same closing edge is drawn in all three cases. The last one asks for a fill, but its
  // accept callback returns false, so the closed loop must still end up without a face.
  const std::vector<Case> cases{
      {"no fill", test::drawing::kNoFill, false},
      {"fill", kLineFill, true},
      {"fill refused by accept", FaceFill{.fill = true, .accept = [](std::span<const Edge>) { return false; }}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Model model = EmptyModel();
    // The first two sides are committed as an open outline, which leaves closing the loop to the
    // AddEdge call below. Only that call receives the fill under test.
    CommitOutline(model, {triangle[0], triangle[1], triangle[2]}, false);
    auto operation = model.BeginOperation("close");
    ASSERT_TRUE(operation.has_value());
    auto closing = model.GetRootEntities().AddEdge(*operation, triangle[2], triangle[0], std::nullopt, c.fill);
    ASSERT_TRUE(closing.has_value()) << closing.error().message;
    ASSERT_TRUE(operation->Commit().has_value());
    // The result's own report has to agree with the face count read back from the model on the
    // next line.
    EXPECT_EQ(closing->made_faces, c.face);
    EXPECT_EQ(model.GetRootEntities().GetFaces().size(), c.face ? 1u : 0u);
    test::ExpectValidModel(model);
  }
}

TEST(EdgeInsertionTest, ThroughAVertexAndAlongAnEdgeReportsPiecesInOrder) {
  Model model = EmptyModel();
  // The stub ends at (1, 0, 0), halfway along the line drawn next, so its end vertex is what
  // breaks that line in two.
  const std::vector<Edge> stub = CommitOutline(model, {{1, -1, 0}, {1, 0, 0}}, false);
  auto operation = model.BeginOperation("draw");
  ASSERT_TRUE(operation.has_value());
  auto through = model.GetRootEntities().AddEdge(*operation, {0, 0, 0}, {2, 0, 0}, std::nullopt, kNoFill);
  ASSERT_TRUE(through.has_value()) << through.error().message;
  ASSERT_EQ(through->edges.size(), 2u);
  // Pieces are expected from the start point towards the end point: first 0 to 1, then 1 to 2.
  EXPECT_EQ(EdgeEnds(through->edges[0]), (std::vector<P3>{{0, 0, 0}, {1, 0, 0}}));
  EXPECT_EQ(EdgeEnds(through->edges[1]), (std::vector<P3>{{1, 0, 0}, {2, 0, 0}}));

  // The second AddEdge runs in the same uncommitted operation, over edges the first one made. It
  // must return those edges by the same ids in the same order, and the total, two pieces and the
  // stub, must not grow.
  const size_t edges_before = model.GetRootEntities().GetEdges().size();
  auto retrace = model.GetRootEntities().AddEdge(*operation, {0, 0, 0}, {2, 0, 0}, std::nullopt, kNoFill);
  ASSERT_TRUE(retrace.has_value()) << retrace.error().message;
  EXPECT_EQ(test::drawing::IdsOf(retrace->edges), test::drawing::IdsOf(through->edges));
  EXPECT_EQ(model.GetRootEntities().GetEdges().size(), edges_before);
  ASSERT_TRUE(operation->Commit().has_value());
  test::ExpectValidModel(model);
}

TEST(EdgeInsertionTest, CrossingACurveBreaksItIntoItsRuns) {
  ModelBuilder builder;
  const Entities root = builder.RootEntities();
  std::vector<Vertex> vertices;
  // Four vertices give three edges, and vertex i + 1 ends one edge and starts the next, so the
  // edges form the connected chain that the curve is made from.
  for (int x = 0; x <= 3; ++x) vertices.push_back(builder.AddVertex(root, {double(x), 0, 0}));
  std::vector<Edge> edges;
  for (int i = 0; i < 3; ++i) {
    edges.push_back(builder.AddEdge(root, vertices[i], vertices[i + 1], std::nullopt, false, false, false));
  }
  builder.AddCurve(root, edges);
  Model model = *builder.Build();

  // The line meets the curve at x = 1.5, inside the middle edge. That edge becomes 1 to 1.5 and
  // 1.5 to 2, and the curve must break there too, into one run that ends at the new vertex and one
  // that starts from it.
  CommitOutline(model, {{1.5, -1, 0}, {1.5, 1, 0}}, false);
  const std::vector<std::vector<P3>> chains = test::drawing::CurveChains(model);
  ASSERT_EQ(chains.size(), 2u);
  const std::vector<std::vector<P3>> expected{{{0, 0, 0}, {1, 0, 0}, {1.5, 0, 0}}, {{1.5, 0, 0}, {2, 0, 0}, {3, 0, 0}}};
  // The order of the chains is left open, so each expected one is searched for, while the order of
  // points inside a chain has to match. The size check above rules out a third chain.
  for (const std::vector<P3>& chain : expected) EXPECT_NE(std::ranges::find(chains, chain), chains.end());
  test::ExpectValidModel(model);
}

TEST(EdgeInsertionTest, EndingOnACurveKeepsItWhole) {
  ModelBuilder builder;
  const Entities root = builder.RootEntities();
  std::vector<Vertex> vertices;
  for (int x = 0; x <= 2; ++x) vertices.push_back(builder.AddVertex(root, {double(x), 0, 0}));
  const std::vector<Edge> edges{builder.AddEdge(root, vertices[0], vertices[1], std::nullopt, false, false, false),
                                builder.AddEdge(root, vertices[1], vertices[2], std::nullopt, false, false, false)};
  builder.AddCurve(root, edges);
  Model model = *builder.Build();

  // This line stops at the curve's inner vertex (1, 0, 0) and does not pass to the other side.
  // Touching the curve must leave one chain of three points, whereas the crossing in the test
  // above leaves two.
  CommitOutline(model, {{1, 1, 0}, {1, 0, 0}}, false);
  EXPECT_EQ(test::drawing::CurveChains(model), (std::vector<std::vector<P3>>{{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}}));
  test::ExpectValidModel(model);
}

TEST(EdgeInsertionTest, RefusedInsertionsChangeNothing) {
  constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  ModelBuilder other_builder;
  // A material handle from a different model. That model stays in scope through the whole loop, so
  // the refusal is about ownership and not about a model that is gone.
  const Material foreign = other_builder.AddMaterial("foreign", Color{});
  Model other = *other_builder.Build();
  struct Case {
    std::string name;
    P3 start;
    P3 end;
    std::optional<Material> material;
    int32_t code;
    std::string message;
  };
  // Points 1e-9 apart count as one, while PointsJustApartAreDistinct draws an edge of 1.1e-9. NaN
  // and infinity give the same code and message as coincident points. The last case has good
  // endpoints, so only the material can be the reason for its refusal.
  const std::vector<Case> cases{
      {"coincident", {0, 0, 0}, {1e-9, 0, 0}, std::nullopt, 1, "edge endpoints must be finite and distinct"},
      {"not a number", {kNan, 0, 0}, {1, 0, 0}, std::nullopt, 1, "edge endpoints must be finite and distinct"},
      {"infinite", {0, 0, 0}, {1, kInf, 0}, std::nullopt, 1, "edge endpoints must be finite and distinct"},
      {"foreign material", {0, 0, 0}, {1, 0, 0}, foreign, 0, "edge material belongs to another model or is deleted"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Model model = EmptyModel();
    // With a filled square already in the model, the comparison below covers existing edges and a
    // face, not just an empty state.
    CommitOutline(model, test::Square(0, 0, 1), true, kLineFill);
    // The snapshot is taken before the operation begins and compared while it is still open, with
    // no abort in between. A refused call must therefore leave nothing behind for its caller to
    // undo.
    const test::StateSnapshot before = test::Snapshot(*model.GetState());
    auto operation = model.BeginOperation("draw");
    ASSERT_TRUE(operation.has_value());
    auto drawn = model.GetRootEntities().AddEdge(*operation, c.start, c.end, c.material, kLineFill);
    ASSERT_FALSE(drawn.has_value());
    EXPECT_EQ(drawn.error().code, c.code);
    EXPECT_EQ(drawn.error().message, c.message);
    EXPECT_EQ(drawn.error().context_ids, std::vector<uint64_t>{0});
    EXPECT_EQ(test::FirstDifference(before, test::Snapshot(*model.GetState())), "");
  }
}

TEST(EdgeInsertionTest, PointsJustApartAreDistinct) {
  Model model = EmptyModel();
  const std::vector<Edge> edges = CommitOutline(model, {{0, 0, 0}, {1.1e-9, 0, 0}}, false);
  EXPECT_EQ(edges.size(), 1u);
}

// A cut of a few millimetres across the corner of a tilted triangle a third of a metre wide splits it in two, at the
// origin and near the edge of the coordinate range alike: far out, a plane spanned by so short a cut and one side
// of the triangle misses the triangle's far corner by more than the tolerance.
TEST(EdgeInsertionTest, AShortCutAcrossAFaceCornerSplitsItInTwoFarFromTheOrigin) {
  // Both sides are offsets from far_corner, and cut_at is the fraction along them where the cut
  // meets them. In the first row the sides are about 0.34 and 0.32 long, so the cut meets them
  // about 0.00097 and 0.00091 from that corner.
  struct Row {
    P3 far_corner;
    test::V3 second_side;
    test::V3 third_side;
    double cut_at;
  };
  const Row rows[] = {
      {{99989.970926003545, -0.04710746739676458, 0.084030063410964001},
       {0.30000000000291038, 0.0509185207005785, 0.14850014835216677},
       {0.030213908830774017, 0.29999999999999999, -0.096503059712028702},
       0.0028736726207124973},
      {{99989.970269317157, -0.020427299403487309, 0.085026965399772822},
       {0.30000000000291038, 0.054054309589069933, 0.1282194346042933},
       {0.049962384087848477, 0.29999999999999999, -0.093604487928814026},
       0.0021975624126114265},
      {{99990.028961860342, 0.099963253553444847, 0.092657333028558886},
       {0.30000000000291038, 0.033485396190679473, 0.088883673004348129},
       {0.057377771881874651, 0.30000000000000004, -0.13252083519849586},
       0.002494480691985837},
  };
  for (const Row& row : rows) {
    // The zero shift keeps the triangle near x = 99990; the other moves the first row's corner to
    // about -0.029. Doubles near 99990 are about 1.5e-11 apart. A rounding of half that step at
    // the cut, scaled by 1 / cut_at, about 348 for the first row, comes to about 2.5e-9 at the
    // other end of a side.
    for (const test::V3& shift : {test::V3{}, test::V3{-99990, 0, 0}}) {
      SCOPED_TRACE(testing::Message() << "corner " << row.far_corner.x + shift.x);
      const P3 a = row.far_corner + shift;
      // The sides are added after the shift, so the triangle near the origin does not inherit the
      // rounding of the far one.
      const P3 b = a + row.second_side;
      const P3 c = a + row.third_side;
      Model model = EmptyModel();
      CommitOutline(model, {a, b, c}, true, kLineFill);
      ASSERT_EQ(model.GetRootEntities().GetFaces().size(), 1u);

      auto operation = model.BeginOperation("cut");
      ASSERT_TRUE(operation.has_value());
      // Both ends use the same fraction, which makes the cut parallel to the side from b to c. It
      // leaves a small triangle at a and a four-sided face beyond it.
      auto cut = model.GetRootEntities().AddEdge(*operation, a + row.second_side * row.cut_at,
                                                 a + row.third_side * row.cut_at, std::nullopt, kLineFill);
      ASSERT_TRUE(cut.has_value()) << cut.error().message;
      ASSERT_TRUE(operation->Commit().has_value());
      EXPECT_EQ(model.GetRootEntities().GetFaces().size(), 2u);
      test::ExpectValidModel(model);
    }
  }
}

TEST(EdgeInsertionTest, OutsideAnOperationIsRefused) {
  Model model = EmptyModel();
  ModelBuilder other_builder;
  Model other = *other_builder.Build();
  // This operation is open, but on the other model. An open operation is not enough: it has to
  // belong to the model whose entities are edited, and the refusal must come before an edge is
  // made.
  auto foreign_operation = other.BeginOperation("elsewhere");
  ASSERT_TRUE(foreign_operation.has_value());
  auto drawn = model.GetRootEntities().AddEdge(*foreign_operation, {0, 0, 0}, {1, 0, 0}, std::nullopt, kNoFill);
  ASSERT_FALSE(drawn.has_value());
  EXPECT_EQ(drawn.error().code, ModelError::kInvalidState);
  EXPECT_EQ(drawn.error().message, "edge insertion requires the active operation for this model");
  EXPECT_TRUE(model.GetRootEntities().GetEdges().empty());
}

}  // namespace edge_insertion_test

// Every kernel entry that makes or moves geometry, fed coordinates, lengths and offsets beyond the supported
// coordinate range and below the tolerance: each refuses with a message that says why, or does the edit.
namespace coordinate_range_test {

using test::P3;
using test::V3;

// The smallest positive double, about 4.9e-324: it is not zero, yet its square underflows to zero.
constexpr double kDenormal = std::numeric_limits<double>::denorm_min();
const cgmath::Affine3<double> kIdentity{};

// A unit square face in the xy plane and an empty component definition, made with the builder.
Model SquareModel() {
  ModelBuilder builder;
  test::AddPolygonFace(builder, builder.RootEntities(), {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}});
  // The "instance" entry places GetDefinitions().front(), so the model needs this definition.
  builder.AddComponentDefinition("part");
  return *builder.Build();
}

// Neighbouring points are 15 degrees, or about 0.26 times the radius, apart, so a tiny radius
// brings them all within the tolerance of one another.
std::vector<P3> CircleStroke(double radius) {
  std::vector<P3> points;
  for (int i = 0; i < 24; ++i) {
    const double angle = 2.0 * std::numbers::pi * i / 24;
    points.push_back({radius * std::cos(angle), radius * std::sin(angle), 0});
  }
  // The first point is copied, not computed for i = 24: the sine of the rounded 2π is about
  // -2.4e-16 instead of 0, and the stroke would not end exactly where it starts.
  points.push_back(points.front());
  return points;
}

using Outcome = std::expected<void, ModelError>;

// Drops a result's value and keeps its error, so that calls returning different types fit the one
// signature of Entry::run.
template <typename T>
Outcome Drop(const std::expected<T, ModelError>& result) {
  if (!result) return std::unexpected(result.error());
  return {};
}

// One kernel entry, run with magnitude `m` inside an operation on the square model.
struct Entry {
  const char* name;
  // The magnitude serves as a coordinate, radius, offset or distance, depending on the entry. The
  // other inputs stay ordinary, so it alone should decide the outcome.
  std::function<Outcome(Model&, const ModelOperation&, double)> run;
};

const FaceFill kFill{.fill = true, .accept = {}, .fill_from_existing = true};

// The list is built on the first call and the same vector is returned afterwards. The test relies
// on this when it compares an iterator from one call with end() from another.
const std::vector<Entry>& Entries() {
  static const std::vector<Entry> entries = {
      {"edge",
       [](Model& model, const ModelOperation& op, double m) {
         return Drop(model.GetRootEntities().AddEdge(op, {0, 0, 0}, {m, 0, 0}, std::nullopt, kFill));
       }},
      {"circle", [](Model& model, const ModelOperation& op,
                    double m) { return Drop(model.GetRootEntities().AddCurve(op, CircleStroke(m), true, kFill)); }},
      {"guide",
       [](Model& model, const ModelOperation& op, double m) {
         return Drop(model.GetRootEntities().AddGuide(op, {m, 0, 0}, {1, 0, 0}));
       }},
      {"text",
       [](Model& model, const ModelOperation& op, double m) {
         return Drop(model.GetRootEntities().AddText(op, "label", {m, m, 0}, {0, 0, 1}, TextStyle{}));
       }},
      {"dimension",
       [](Model& model, const ModelOperation& op, double m) {
         // Both points take m as x and differ in y, so the distance between them stays 1 however
         // small m is.
         return Drop(model.GetRootEntities().AddLinearDimension(op, {m, 0, 0}, {m, 1, 0}, {1, 0, 0}, ""));
       }},
      {"section plane",
       [](Model& model, const ModelOperation& op, double m) {
         return Drop(model.GetRootEntities().AddSectionPlane(op, {{0, 0, m}, {0, 0, 1}}, "A", "A"));
       }},
      {"mesh",
       [](Model& model, const ModelOperation& op, double m) {
         // The triangle lies at z = 2, clear of the square. From 1e100 on, m + 1 rounds back to m
         // and two points coincide, yet the expected message is still the one about the range.
         const std::vector<P3> points = {{m, 0, 2}, {m + 1, 0, 2}, {m, 1, 2}};
         const std::vector<MeshPolygon> polygons = {{{0, 1, 2}, std::nullopt}};
         return Drop(model.GetRootEntities().AddMesh(op, points, polygons, MeshSoftening{}));
       }},
      {"transform",
       [](Model& model, const ModelOperation& op, double m) {
         // With m = 1e-300 the corners at x = 0 move to 1e-300, and those at x = 1 stay at 1 after
         // rounding; the call must still succeed.
         const std::vector<DrawingElement> faces(1, model.GetRootEntities().GetFaces().front());
         return model.GetRootEntities().TransformEntities(op, faces, cgmath::Affine3<double>::Translation({m, 0, 0}));
       }},
      {"vertex move",
       [](Model& model, const ModelOperation& op, double m) {
         const std::vector<Vertex> vertices = model.GetRootEntities().GetVertices();
         // Offsets pair with vertices by index, hence the equal length. One common offset lifts
         // the square as a whole and keeps its face flat.
         const std::vector<V3> offsets(vertices.size(), V3{0, 0, m});
         return model.GetRootEntities().MoveVertices(op, vertices, offsets);
       }},
      {"instance",
       [](Model& model, const ModelOperation& op, double m) {
         return Drop(model.GetRootEntities().AddInstance(op, model.GetDefinitions().front(),
                                                         cgmath::Affine3<double>::Translation({0, m, 0})));
       }},
      {"push/pull",
       [](Model& model, const ModelOperation& op, double m) {
         return Drop(model.GetRootEntities().GetFaces().front().Extrude(op, m, kIdentity));
       }},
  };
  return entries;
}

// What an entry answers for a magnitude: an empty text for a correct result, else the start of its message.
struct Expectation {
  const char* entry;
  double magnitude;
  // Compared with the whole message. An empty text also selects the branch that commits instead of
  // the one that aborts.
  std::string message;
};

TEST(CoordinateRangeTest, EveryEntryRefusesOrDoesTheEdit) {
  const std::string range = " must lie within " + CoordinateRangeText();
  // "transform" answers with this fixed text, without the limits, while "vertex move" is expected
  // to name them through CoordinateRangeMessage.
  const std::string moved = "resulting vertex position is outside the supported range";
  const std::string same_point = "edge endpoints must be finite and distinct";
  std::vector<Expectation> expectations;
  // The first value is only moderately outside. The square of 1e100 is still finite, while that of
  // 1e300 overflows to infinity, so arithmetic done ahead of a range check would meet different
  // conditions.
  for (const double huge : {1.5 * kMaxCoordinate, 1e100, 1e300}) {
    expectations.push_back({"edge", huge, "edge endpoints" + range});
    expectations.push_back({"circle", huge, "curve points" + range});
    expectations.push_back({"guide", huge, "guide position" + range});
    expectations.push_back({"text", huge, "text point and leader" + range});
    expectations.push_back({"dimension", huge, "dimension points and offset" + range});
    expectations.push_back({"section plane", huge, "section plane point" + range});
    expectations.push_back({"mesh", huge, "mesh points" + range});
    expectations.push_back({"transform", huge, moved});
    expectations.push_back({"vertex move", huge, CoordinateRangeMessage("resulting vertex position")});
    expectations.push_back({"instance", huge, "component placement" + range});
    expectations.push_back({"push/pull", huge, "extrusion distance" + range});
  }
  for (const double tiny : {1e-300, kDenormal}) {
    // An edge and a circle need points that stand apart, so they are refused here. The nine
    // entries below use the value as a position, shift or distance, where nearly zero is
    // acceptable.
    expectations.push_back({"edge", tiny, same_point});
    expectations.push_back({"circle", tiny, same_point});
    for (const char* entry :
         {"guide", "text", "dimension", "section plane", "mesh", "transform", "vertex move", "instance", "push/pull"}) {
      expectations.push_back({entry, tiny, ""});
    }
  }

  for (const Expectation& expected : expectations) {
    SCOPED_TRACE(std::string(expected.entry) + " at " + std::to_string(expected.magnitude));
    // Going through string_view compares the characters; comparing the two pointers would compare
    // addresses.
    const auto entry =
        std::ranges::find_if(Entries(), [&](const Entry& e) { return e.name == std::string_view(expected.entry); });
    // A name that matches no entry stops the test here, before the iterator is dereferenced.
    ASSERT_NE(entry, Entries().end());
    // A fresh model for each expectation keeps one edit from changing the input of the next.
    Model model = SquareModel();
    auto operation = model.BeginOperation("edit");
    ASSERT_TRUE(operation.has_value());
    const Outcome outcome = entry->run(model, *operation, expected.magnitude);
    if (expected.message.empty()) {
      EXPECT_TRUE(outcome.has_value()) << outcome.error().message;
      ASSERT_TRUE(operation->Commit().has_value());
    } else {
      ASSERT_FALSE(outcome.has_value());
      EXPECT_EQ(outcome.error().message, expected.message);
      // Aborting takes the refused operation back, so the validity check below runs on a model
      // with no open operation in either branch.
      operation->Abort();
    }
    test::ExpectValidModel(model);
  }
}

// The largest supported sizes still draw their edges.
TEST(CoordinateRangeTest, GeometryAtTheEdgeOfTheRangeIsDrawn) {
  Model model = test::drawing::EmptyModel();
  auto operation = model.BeginOperation("circle");
  ASSERT_TRUE(operation.has_value());
  // Cosine and sine stay within 1, so no coordinate passes 0.9 of the limit although the circle is
  // 1.8 times the limit across. The limit is on positions, not on size.
  const auto circle = model.GetRootEntities().AddCurve(*operation, CircleStroke(0.9 * kMaxCoordinate), true, kFill);
  ASSERT_TRUE(circle.has_value()) << circle.error().message;
  ASSERT_TRUE(operation->Commit().has_value());
  test::ExpectValidModel(model);
}

// A model built with coordinates beyond the range (a file, an import) is refused by Build with the range named.
TEST(CoordinateRangeTest, BuilderRefusesGeometryBeyondTheRange) {
  for (const double huge : {1.5 * kMaxCoordinate, 1e100, 1e300}) {
    ModelBuilder builder;
    test::AddPolygonFace(builder, builder.RootEntities(), {{{huge, 0, 0}, {huge, 1, 0}, {huge, 1, 1}}});
    const auto built = builder.Build();
    ASSERT_FALSE(built.has_value()) << huge;
    // Only the end of the message is fixed here; the part that names what was out of range is left
    // open.
    EXPECT_TRUE(built.error().message.ends_with("must lie within " + CoordinateRangeText())) << built.error().message;
  }
  for (const double huge : {1.5 * kMaxCoordinate, 1e300}) {
    ModelBuilder builder;
    builder.AddGuide(builder.RootEntities(), {0, 0, huge}, {0, 0, 0}, false);
    EXPECT_FALSE(builder.Build().has_value()) << huge;
  }
  ModelBuilder placed;
  const ComponentDefinition definition = placed.AddComponentDefinition("part");
  // The definition holds no geometry, so the translation of 1e12 is what Build has to refuse.
  placed.AddComponentInstance(placed.RootEntities(), "", definition, cgmath::Affine3<double>::Translation({1e12, 0, 0}),
                              std::nullopt, false);
  EXPECT_FALSE(placed.Build().has_value());
}

}  // namespace coordinate_range_test
}  // namespace model
