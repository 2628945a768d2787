// Tests of the whole-model validator on models that the builder assembled without checks.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "BuilderShapes.h"
#include "EditTestSupport.h"
#include "ValidModel.h"
#include "core/detail/ModelState.h"
#include "core/validation/detail/FaceHoles.h"
#include "core/validation/detail/ValidateModel.h"

namespace model {
namespace {

using test::P3;
using test::V3;
using A = cgmath::Affine3<double>;

// Names an entity as the validator's messages do. Ids are known only once the builder has added
// the entity, so expected messages are put together afterwards.
std::string Label(const Entity& entity) {
  return "entity " + std::to_string(entity.GetId().GetValue());
}

// The locked pointer is gone when the function returns, so the reference is good only while the
// builder keeps its state alive.
detail::ModelState& StateOf(ModelBuilder& b) {
  return *b.RootEntities().GetState().lock();
}

// Writes straight into a stored record, past the builder, to make faults that its methods offer no
// argument for. Payload must be the record type the entity really holds.
template <typename Payload>
Payload& Edit(ModelBuilder& b, const Entity& entity) {
  return StateOf(b).entities[entity.GetId()].payload.Get<Payload>();
}

// One model and the report expected for it. In the rows below, code 0 goes with wrong references
// and list membership, 1 with geometry and topology, 2 with transforms and 3 with definition
// cycles.
struct Row {
  const char* name;
  int32_t code;  // -1: the model is sound
  // Builds the fault and returns the expected message.
  std::function<std::string(ModelBuilder&, const Entities&)> build;
};

// Gives each row a builder of its own and compares code and full message. Since only the first
// failure is reported, a row's model must be sound apart from its one fault, or another message
// could take its place.
TEST(ValidateModelTest, ReportsTheFirstBrokenInvariant) {
  const double nan = std::nan("");
  const std::vector<Row> rows = {
      {"sound square", -1,
       [](ModelBuilder& b, const Entities& root) {
         test::AddPolygonFace(b, root, {test::Square(0, 0, 1)});
         return "";
       }},
      {"identical endpoints", 1,
       [](ModelBuilder& b, const Entities& root) {
         const Vertex a = b.AddVertex(root, {0, 0, 0});
         return Label(b.AddEdge(root, a, a, std::nullopt, false, false, false)) + " has identical endpoints";
       }},
      {"non-finite vertex", 1,
       [nan](ModelBuilder& b, const Entities& root) {
         return Label(b.AddVertex(root, {0, nan, 0})) + " has a non-finite position";
       }},
      {"guide direction too short", 1,
       [](ModelBuilder& b, const Entities& root) {
         // The first guide has a zero direction and is accepted. Only the second is reported,
         // whose direction is not zero but has a squared length of about 1e-25.
         b.AddGuide(root, {0, 0, 0}, {0, 0, 0}, false);
         return Label(b.AddGuide(root, {0, 0, 0}, {std::sqrt(1e-25), 0, 0}, false)) + " has non-finite guide geometry";
       }},
      {"two active section planes", 1,
       [](ModelBuilder& b, const Entities& root) {
         b.AddSectionPlane(root, {0, 0, 0}, {0, 0, 1}, "a", "a", true, false);
         b.AddSectionPlane(root, {0, 0, 1}, {0, 0, 1}, "b", "b", true, false);
         return "drawing context has more than one active section plane";
       }},
      {"text style too small", 1,
       [](ModelBuilder& b, const Entities& root) {
         return Label(b.AddText(root, "label", {0, 0, 0}, {0, 0, 1}, std::nullopt, false, {"Sans", 2, {}})) +
                " has invalid annotation geometry";
       }},
      {"dimension of no length", 1,
       [](ModelBuilder& b, const Entities& root) {
         // The two measured points differ by 1e-9, which already counts as no length; they need
         // not be equal to be refused.
         return Label(b.AddLinearDimension(root, {1, 0, 0}, {1, 0, 1e-9}, {0, 1, 0}, "", false)) +
                " has invalid annotation geometry";
       }},
      {"section plane normal of length 2", 1,
       [](ModelBuilder& b, const Entities& root) {
         // The normal is finite and far from zero, yet refused: a direction alone is not enough,
         // its length has to be right too.
         return Label(b.AddSectionPlane(root, {0, 0, 0}, {0, 0, 2}, "a", "a", false, false)) +
                " has invalid annotation geometry";
       }},
      {"none id in a face list", 0,
       [](ModelBuilder& b, const Entities&) {
         // The none id is the largest 64-bit value, which is why the message ends in
         // 18446744073709551615. It goes straight into the list, as no builder call would hand out
         // such an entity.
         StateOf(b).contexts[0].faces.Insert(EntityId::None());
         return std::string("drawing context contains an invalid entity 18446744073709551615");
       }},
      {"none id in the element list", 0,
       [](ModelBuilder& b, const Entities&) {
         StateOf(b).contexts[0].elements.Insert(EntityId::None());
         return std::string("drawing context contains an invalid entity 18446744073709551615");
       }},
      {"hole across the outer loop", 1,
       [](ModelBuilder& b, const Entities& root) {
         const Face face = test::AddPolygonFace(b, root, {test::Square(0, 0, 4), test::Square(3, 3, 2)});
         // Spelled out instead of using Label, because hole errors begin with "face" where the
         // others say "entity".
         return "face " + std::to_string(face.GetId().GetValue()) +
                " has a hole crossing, coinciding with, or outside its outer boundary";
       }},
      {"loop of two uses", 1,
       [](ModelBuilder& b, const Entities& root) {
         // Two vertices give a loop of two edge uses, one there and one back. It is closed and
         // connected, so only the count is wrong.
         const Loop loop = test::AddLoopThrough(b, root, {b.AddVertex(root, {0, 0, 0}), b.AddVertex(root, {1, 0, 0})});
         // The loop is given to a face here and in the next loop rows because the uses of a loop
         // without one are refused for their missing face, as a later row shows.
         b.AddFace(root, std::vector<Loop>{loop}, std::nullopt, false, std::nullopt);
         return Label(loop) + " has fewer than three edge uses";
       }},
      {"disconnected loop", 1,
       [](ModelBuilder& b, const Entities& root) {
         const Loop loop = test::AddLoopThrough(
             b, root, {b.AddVertex(root, {0, 0, 0}), b.AddVertex(root, {1, 0, 0}), b.AddVertex(root, {0, 1, 0})});
         b.AddFace(root, std::vector<Loop>{loop}, std::nullopt, false, std::nullopt);
         // The triangle is sound until its second use is turned round. That use then starts at the
         // far end of its edge and no longer where the first one stops.
         Edit<detail::EdgeUseRecord>(b, loop.GetEdgeUses()[1]).reversed = true;
         return Label(loop) + " is disconnected";
       }},
      {"open loop", 1,
       [](ModelBuilder& b, const Entities& root) {
         // The last argument leaves the path unclosed. Four vertices then give three edge uses,
         // enough to pass the minimum; three vertices would give two and fail on the count
         // instead.
         const Loop loop = test::AddLoopThrough(b, root,
                                                {b.AddVertex(root, {0, 0, 0}), b.AddVertex(root, {1, 0, 0}),
                                                 b.AddVertex(root, {1, 1, 0}), b.AddVertex(root, {0, 1, 0})},
                                                false);
         b.AddFace(root, std::vector<Loop>{loop}, std::nullopt, false, std::nullopt);
         return Label(loop) + " is open";
       }},
      {"degenerate loop", 1,
       [](ModelBuilder& b, const Entities& root) {
         const Vertex a = b.AddVertex(root, {0, 0, 0});
         const Vertex c = b.AddVertex(root, {1, 0, 0});
         const Edge edge = b.AddEdge(root, a, c, std::nullopt, false, false, false);
         // One edge is walked there and back twice, a to c to a to c to a. With four uses, each
         // starting where the last one ended, and a closed path, the loop passes the other loop
         // checks and is refused only for enclosing nothing.
         const std::vector<EdgeUse> uses = {b.AddEdgeUse(root, edge, false), b.AddEdgeUse(root, edge, true),
                                            b.AddEdgeUse(root, edge, false), b.AddEdgeUse(root, edge, true)};
         const Loop loop = b.AddLoop(root, uses);
         b.AddFace(root, std::vector<Loop>{loop}, std::nullopt, false, std::nullopt);
         return Label(loop) + " is degenerate";
       }},
      {"face without loops", 1,
       [](ModelBuilder& b, const Entities& root) {
         return Label(b.AddFace(root, {}, std::nullopt, false, std::nullopt)) + " has no outer loop";
       }},
      {"loop without its face", 0,
       [](ModelBuilder& b, const Entities& root) {
         const Loop loop = test::AddLoopThrough(
             b, root, {b.AddVertex(root, {0, 0, 0}), b.AddVertex(root, {1, 0, 0}), b.AddVertex(root, {0, 1, 0})});
         // The fault is reported on the loop's first edge use, whose face reference is still none,
         // and not on the loop itself.
         return Label(loop.GetEdgeUses()[0]) + " has an invalid reference to entity 18446744073709551615";
       }},
      {"curve from the far end", 1,
       [](ModelBuilder& b, const Entities& root) {
         const Vertex a = b.AddVertex(root, {0, 0, 0});
         const Vertex m = b.AddVertex(root, {1, 0, 0});
         const Vertex z = b.AddVertex(root, {2, 0, 0});
         // Both edges end at m, so they touch, but the second runs towards the shared vertex. A
         // curve needs each edge to start where the one before it ended.
         const std::vector<Edge> edges = {b.AddEdge(root, a, m, std::nullopt, false, false, false),
                                          b.AddEdge(root, z, m, std::nullopt, false, false, false)};
         return Label(b.AddCurve(root, edges)) + " has disconnected edges";
       }},
      {"edge material that is a layer", 0,
       [](ModelBuilder& b, const Entities& root) {
         const Layer layer = b.AddLayer("l", {}, true);
         // The handle claims to be a material but carries the layer's id. The builder takes it as
         // given, and the validator compares the type of the entity referred to.
         const Edge edge = b.AddEdge(root, b.AddVertex(root, {0, 0, 0}), b.AddVertex(root, {1, 0, 0}),
                                     Material(layer.GetState(), layer.GetId()), false, false, false);
         return Label(edge) + " has an invalid reference to " + Label(layer);
       }},
      {"layer reference to nothing", 0,
       [](ModelBuilder& b, const Entities& root) {
         const Guide guide = b.AddGuide(root, {0, 0, 0}, {0, 0, 0}, false);
         // A layer is required, unlike a material, which other rows leave out without being
         // refused.
         Edit<detail::GuideRecord>(b, guide).layer = EntityId::None();
         return Label(guide) + " has an invalid reference to entity 18446744073709551615";
       }},
      {"edge into a nested context", 0,
       [](ModelBuilder& b, const Entities& root) {
         // The first definition added has its contents in context 1, the root being context 0.
         // Handles made with that number reach its contents here and in later rows.
         b.AddComponentDefinition("d");
         const Vertex inner = b.AddVertex(Entities(root.GetState(), 1), {0, 0, 0});
         const Edge edge = b.AddEdge(root, b.AddVertex(root, {1, 0, 0}), inner, std::nullopt, false, false, false);
         return Label(edge) + " crosses a drawing-context boundary through " + Label(inner);
       }},
      {"vertex in two contexts", 0,
       [](ModelBuilder& b, const Entities& root) {
         b.AddComponentDefinition("d");
         const Vertex vertex = b.AddVertex(root, {0, 0, 0});
         // The vertex stays in the root's list as well, so two contexts now claim it.
         StateOf(b).contexts[1].vertices.Insert(vertex.GetId());
         return Label(vertex) + " belongs to multiple drawing contexts";
       }},
      {"vertex in the annotation list", 0,
       [](ModelBuilder& b, const Entities& root) {
         const Vertex vertex = b.AddVertex(root, {0, 0, 0});
         // The id is a live entity, only of the wrong type for this list. The message names no
         // entity, unlike that for the element list.
         StateOf(b).contexts[0].annotations.Insert(vertex.GetId());
         return "drawing context contains an invalid annotation";
       }},
      {"erased records are passed over", -1,
       [nan](ModelBuilder& b, const Entities& root) {
         const Vertex vertex = b.AddVertex(root, {nan, 0, 0});
         // Only the flag is set and the context still lists the vertex, so the validator meets it
         // and has to pass over its non-finite position.
         StateOf(b).entities[vertex.GetId()].deleted = true;
         // An erased element whose payload was released.
         const Guide guide = b.AddGuide(root, {0, 0, 0}, {0, 0, 0}, false);
         detail::EntityRecord& record = StateOf(b).entities[guide.GetId()];
         record.deleted = true;
         // With the payload gone there is no guide record left to read, so a check that looked at
         // the payload before the deleted flag would fail on this row.
         record.payload = detail::EmptyPayload{};
         return "";
       }},
      {"vertex in the element list", 0,
       [](ModelBuilder& b, const Entities& root) {
         const Vertex vertex = b.AddVertex(root, {0, 0, 0});
         StateOf(b).contexts[0].elements.Insert(vertex.GetId());
         return "drawing context contains an invalid " + Label(vertex);
       }},
      {"instance of a material", 0,
       [](ModelBuilder& b, const Entities& root) {
         const Material material = b.AddMaterial("m", {});
         const ComponentInstance instance = b.AddComponentInstance(
             root, "i", ComponentDefinition(material.GetState(), material.GetId()), {}, std::nullopt, false);
         return Label(instance) + " references an invalid component definition";
       }},
      {"singular transform", 2,
       [](ModelBuilder& b, const Entities& root) {
         const ComponentDefinition d = b.AddComponentDefinition("d");
         // Each factor is finite and not zero, but the determinant is 1e-18, which counts as
         // singular.
         return Label(b.AddGroup(root, "g", d, A::Scaling(1e-6, 1e-6, 1e-6), std::nullopt, false)) +
                " has a non-finite or singular transform";
       }},
      {"mirror transform", -1,
       [](ModelBuilder& b, const Entities& root) {
         // The determinant is -1. A check for singular transforms has to look at its size and not
         // its sign, or mirrored groups would be refused.
         const ComponentDefinition d = b.AddComponentDefinition("d");
         b.AddGroup(root, "g", d, A::Scaling(-1, 1, 1), std::nullopt, false);
         return "";
       }},
      {"definition containing itself", 3,
       [](ModelBuilder& b, const Entities& root) {
         const ComponentDefinition d = b.AddComponentDefinition("d");
         b.AddComponentInstance(root, "outer", d, {}, std::nullopt, false);
         b.AddComponentInstance(Entities(root.GetState(), 1), "inner", d, {}, std::nullopt, false);
         return "component definition cycle reaches " + Label(d);
       }},
      {"two definitions containing each other", 3,
       [](ModelBuilder& b, const Entities& root) {
         const ComponentDefinition first = b.AddComponentDefinition("a");
         const ComponentDefinition second = b.AddComponentDefinition("b");
         // Neither definition is placed in the root, so a walk from the root alone would miss this
         // cycle. Starting from context 1, it goes through the second definition to context 2 and
         // comes back to the first, which is the one named.
         b.AddComponentInstance(Entities(root.GetState(), 1), "b in a", second, {}, std::nullopt, false);
         b.AddGroup(Entities(root.GetState(), 2), "a in b", first, {}, std::nullopt, false);
         return "component definition cycle reaches " + Label(first);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ModelBuilder builder;
    const std::string message = row.build(builder, builder.RootEntities());
    const std::optional<ModelError> error = detail::ValidateModel(StateOf(builder), 1);
    if (row.code < 0) {
      // The streamed message is evaluated only when the expectation fails, and then the error
      // exists, so an empty optional is not read here.
      EXPECT_FALSE(error.has_value()) << error->message;
      continue;
    }
    // Stops the whole test, since the lines below read the error; a wrong code or message only
    // marks its row and lets the next ones run.
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code, row.code);
    EXPECT_EQ(error->message, message);
  }
}

// Holes of one face that overlap or nest are refused only when holes are tested against each other.
TEST(ValidateModelTest, HoleModeDecidesOnOverlappingHoles) {
  ModelBuilder b;
  const Face face =
      test::AddPolygonFace(b, b.RootEntities(), {test::Square(0, 0, 10), test::Square(1, 1, 5), test::Square(2, 2, 1)});
  // The last argument chooses the hole mode: 0 leaves holes untested against each other, 1 tests
  // them. The same model goes through both, so the mode alone makes the difference.
  const std::optional<ModelError> lenient = detail::ValidateModel(StateOf(b), 0);
  EXPECT_FALSE(lenient.has_value()) << lenient->message;
  const std::optional<ModelError> strict = detail::ValidateModel(StateOf(b), 1);
  ASSERT_TRUE(strict.has_value());
  EXPECT_EQ(*strict, detail::MakeFaceHoleError(face.GetId(), 0, "has overlapping or nested holes"));
}

// The lists are compared in order: the entity that holds the reference comes before the one it
// refers to, and their contexts follow in the same order, 0 for the edge and 1 for the vertex.
TEST(ValidateModelTest, ErrorsNameTheEntitiesAndContextsConcerned) {
  ModelBuilder b;
  const Entities root = b.RootEntities();
  b.AddComponentDefinition("d");
  const Vertex inner = b.AddVertex(Entities(root.GetState(), 1), {0, 0, 0});
  const Edge edge = b.AddEdge(root, b.AddVertex(root, {1, 0, 0}), inner, std::nullopt, false, false, false);
  const std::optional<ModelError> error = detail::ValidateModel(StateOf(b), 0);
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->entity_ids, (std::vector<uint64_t>{edge.GetId().GetValue(), inner.GetId().GetValue()}));
  EXPECT_EQ(error->context_ids, (std::vector<uint64_t>{0, 1}));
}

// Long lists are checked on several threads; the failure at the lowest position is the one reported.
TEST(ValidateModelTest, LongListsReportTheirFirstFailure) {
  ModelBuilder b;
  const Entities root = b.RootEntities();
  const Vertex a = b.AddVertex(root, {0, 0, 0});
  const Vertex c = b.AddVertex(root, {1, 0, 0});
  std::vector<Edge> bad;
  for (int i = 0; i < 70000; ++i) {
    // The two faults lie near opposite ends of the list, so a thread on the late part can find its
    // failure while the early part is still being checked. Taking whichever is found first would
    // sometimes report edge 69000.
    const bool broken = i == 10 || i == 69000;
    const Edge edge = b.AddEdge(root, a, broken ? a : c, std::nullopt, false, false, false);
    if (broken) bad.push_back(edge);
  }
  // The outcome of a race can differ from run to run, so the check is repeated.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const std::optional<ModelError> error = detail::ValidateModel(StateOf(b), 1);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->message, Label(bad[0]) + " has identical endpoints");
  }
}

// The membership pass checks long lists on several threads too: of several failures the one at the lowest position
// is reported.
TEST(ValidateModelTest, LongMemberListsReportTheirFirstFailure) {
  ModelBuilder b;
  const Entities root = b.RootEntities();
  b.AddComponentDefinition("d");
  const Entities inner(root.GetState(), 1);
  std::vector<Vertex> inner_vertices;
  for (int i = 0; i < 70000; ++i) inner_vertices.push_back(b.AddVertex(inner, {double(i), 0, 0}));
  std::vector<Vertex> root_vertices;
  for (int i = 0; i < 70000; ++i) root_vertices.push_back(b.AddVertex(root, {double(i), 1, 0}));
  // The sound model has to pass first; otherwise a failure below could come from the long lists
  // themselves and not from the planted faults.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const std::optional<ModelError> sound = detail::ValidateModel(StateOf(b), 1);
    EXPECT_FALSE(sound.has_value()) << sound->message;
  }

  // These two join a list that already holds 70000 vertices, and they count as later than its
  // entry 69000. Of the pair, the one inserted first is expected in the report.
  StateOf(b).contexts[1].vertices.Insert(root_vertices[10].GetId());
  StateOf(b).contexts[1].vertices.Insert(root_vertices[20].GetId());
  const std::string shared = Label(root_vertices[10]) + " belongs to multiple drawing contexts";
  Edit<detail::VertexRecord>(b, inner_vertices[69000]).position.y = std::nan("");
  const std::string broken = Label(inner_vertices[69000]) + " has a non-finite position";
  // The repair stays in the model, so the broken round must come first. Until the repair the
  // position of entry 69000 is reported, and after it the first shared vertex.
  for (const bool fixed : {false, true}) {
    if (fixed) Edit<detail::VertexRecord>(b, inner_vertices[69000]).position.y = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
      const std::optional<ModelError> error = detail::ValidateModel(StateOf(b), 1);
      ASSERT_TRUE(error.has_value());
      EXPECT_EQ(error->message, fixed ? shared : broken);
    }
  }
}

// Many short contexts are checked side by side. Whatever the timing, the report is what an in-order check meets
// first: the layer pass runs before the record pass, and within a pass the earlier context wins.
TEST(ValidateModelTest, ManyContextsReportTheFirstFailureInOrder) {
  ModelBuilder b;
  const Entities root = b.RootEntities();
  std::vector<Edge> collapsed;
  std::vector<Guide> guides;
  for (int d = 0; d < 40; ++d) {
    b.AddComponentDefinition("d" + std::to_string(d));
    const Entities inner(root.GetState(), d + 1);
    const Vertex a = b.AddVertex(inner, {0, 0, 0});
    // Definition d has its contents in context d + 1, so the collapsed edges lie in contexts 6 and
    // 36.
    const bool broken = d == 5 || d == 35;
    const Edge edge =
        b.AddEdge(inner, a, broken ? a : b.AddVertex(inner, {1, 0, 0}), std::nullopt, false, false, false);
    if (broken) collapsed.push_back(edge);
    guides.push_back(b.AddGuide(inner, {0, 0, 0}, {1, 0, 0}, false));
  }
  // Captures the builder by reference, so the second call sees the guide changed in between.
  const auto expect_report = [&](const std::string& expected) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      const std::optional<ModelError> error = detail::ValidateModel(StateOf(b), 1);
      ASSERT_TRUE(error.has_value());
      EXPECT_EQ(error->message, expected);
    }
  };
  expect_report(Label(collapsed[0]) + " has identical endpoints");
  // This guide is in context 31, far behind the collapsed edge in context 6. It is still reported
  // first, because its missing layer is found in the earlier pass.
  Edit<detail::GuideRecord>(b, guides[30]).layer = EntityId::None();
  expect_report(Label(guides[30]) + " has an invalid reference to entity 18446744073709551615");
}

// A face written through the writer and committed is what every edit test starts from.
TEST(ValidateModelTest, CommittedFacePasses) {
  Model model;
  // The face is written by a mutation writer and committed as an operation, where the other tests
  // here fill a builder and validate its state directly.
  test::CommitEdit(model, "triangle", [](detail::MutationWriter& writer) {
    test::WriteTriangleFace(writer, test::WriteTriangle(writer));
  });
  test::ExpectValidModel(model);
}

// A file may nest definitions far deeper than a thread's stack could follow call by call.
TEST(ValidateModelTest, DeeplyNestedDefinitionsAreWalkedWithoutExhaustingTheStack) {
  constexpr int kDepth = 100000;
  ModelBuilder b;
  const Entities root = b.RootEntities();
  std::vector<ComponentDefinition> definitions;
  definitions.reserve(kDepth);
  for (int i = 0; i < kDepth; ++i) definitions.push_back(b.AddComponentDefinition("level"));
  b.AddComponentInstance(root, "top", definitions[0], {}, std::nullopt, false);
  for (int i = 0; i + 1 < kDepth; ++i) {
    // Definition i has its contents in context i + 1, so each one places the next: context 1
    // places definition 1, and context 99999 the last. The contents of the last, context 100000,
    // stay empty until the cycle is closed.
    b.AddComponentInstance(Entities(root.GetState(), i + 1), "nested", definitions[i + 1], {}, std::nullopt, false);
  }
  const std::optional<ModelError> sound = detail::ValidateModel(StateOf(b), 1);
  EXPECT_FALSE(sound.has_value()) << sound->message;
  // The deepest definition placing the first closes a cycle through every level.
  b.AddComponentInstance(Entities(root.GetState(), kDepth), "back", definitions[0], {}, std::nullopt, false);
  const std::optional<ModelError> cycle = detail::ValidateModel(StateOf(b), 1);
  ASSERT_TRUE(cycle.has_value());
  EXPECT_EQ(cycle->code, 3);
  // The walk enters the first definition from the root and meets it again only after passing
  // through all the others, so that is the one named.
  EXPECT_EQ(cycle->message, "component definition cycle reaches " + Label(definitions[0]));
}

}  // namespace
}  // namespace model
