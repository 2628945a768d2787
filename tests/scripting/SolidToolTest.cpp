// The solid tools and the intersection of elements, run by scripts on groups holding boxes and checked on the model.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ModelEditFixture.h"
#include "engine/SolidNatives.h"
#include "model/ComponentInstance.h"
#include "model/Group.h"
#include "model/MeshPolygon.h"
#include "model/Model.h"
#include "model/Solids.h"

namespace scripting {
namespace {

using testing::Step;
using P3 = cgmath::Point3<double>;

// Adds the closed box between two corners to `context`, every face turned outward.
void AddBox(const model::Entities& context, const model::ModelOperation& operation, const P3& low, const P3& high) {
  std::vector<P3> corners;
  for (int k = 0; k < 8; ++k) {
    // The three bits of k choose the high or low end on x, y and z in turn, so corner 5 (binary
    // 101) is high x, low y, high z. `kSides` relies on this numbering.
    corners.push_back({(k & 1) ? high.x : low.x, (k & 2) ? high.y : low.y, (k & 4) ? high.z : low.z});
  }
  // Each side lists its corners anticlockwise as seen from outside. For example, 4, 5, 7, 6 runs
  // anticlockwise around the top when seen from above, so its normal points up. This needs `low`
  // below `high` on every axis; swapping the ends on one axis would turn every side inward.
  constexpr std::array<std::array<uint32_t, 4>, 6> kSides = {
      {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}}};
  std::vector<model::MeshPolygon> polygons;
  for (const auto& side : kSides) polygons.push_back({{side.begin(), side.end()}, std::nullopt});
  // ASSERT_TRUE works only in a function returning void, and on failure it leaves this function
  // alone, so the caller carries on.
  ASSERT_TRUE(context.AddMesh(operation, corners, polygons, {}).has_value());
}

// A group at the root holding the box between the corners.
model::Group AddBoxGroup(model::Model& model, const P3& low, const P3& high) {
  // One operation per group makes each box a separate undo step. The checks here are EXPECT
  // because the function returns a value.
  auto operation = model.BeginOperation("Box");
  EXPECT_TRUE(operation.has_value());
  const auto group = model.GetRootEntities().AddGroup(*operation);
  EXPECT_TRUE(group.has_value());
  // The group's transformation is left as created, so the corners given for its definition are
  // also their places in the model.
  AddBox(group->GetDefinition().GetEntities(), *operation, low, high);
  EXPECT_TRUE(operation->Commit().has_value());
  return *group;
}

double Volume(const model::Group& group) {
  EXPECT_TRUE(group.IsValid());
  // A group without a volume gives -1, which cannot match any of the positive volumes expected
  // here.
  return model::SolidVolume(group.GetDefinition().GetEntities(), group.GetTransformation()).value_or(-1.0);
}

// Three unit cubes: `a` at the origin, `b` overlapping a's far corner by half a side on every axis, `c` far away.
class SolidToolTest : public testing::ModelEditFixture {
 protected:
  void SetUp() override {
    ModelEditFixture::SetUp();
    model::Model& model = document_.GetMutableModel();
    // The order of these calls matters: scripts unpack the groups as `a, b, c` in this order, and
    // later tests reach the boxes they add at index 3 and 4.
    AddBoxGroup(model, {0, 0, 0}, {1, 1, 1});
    AddBoxGroup(model, {0.5, 0.5, 0.5}, {1.5, 1.5, 1.5});
    AddBoxGroup(model, {5, 5, 5}, {6, 6, 6});
  }

  // Runs the tool on the three cubes inside one operation of a script file, which logs the tool's result.
  void RunTool(std::string_view tool, std::string_view logged) {
    // The tool text is pasted in as source, so it can use `a`, `b`, `c` and `ents`. A single
    // result goes through String, so a tool that returns null logs "null".
    const std::string script =
        "const m = quarvel.activeModel; const ents = m.entities; const [a, b, c] = ents.ofType('Group');\n"
        "const result = m.operation('Solid', () => " +
        std::string(tool) + ");\nconsole.log(Array.isArray(result) ? result.map(String) : String(result));\n";
    ASSERT_TRUE(RunText(script).has_value()) << runtime_->Output();
    // Only the start of the output is compared, so "Group(" accepts any group and an empty string
    // accepts any result.
    EXPECT_TRUE(runtime_->Output().starts_with(logged)) << runtime_->Output();
  }

  // The tool runs inside one operation, so a single undo brings back the solids it replaced.
  void Undo() { ASSERT_TRUE(document_.GetMutableModel().Undo().has_value()); }

  std::vector<model::Group> Groups() const { return document_.GetModel().GetRootEntities().GetGroups(); }
};

TEST_F(SolidToolTest, UnionAndOuterShellReplaceTheirSolidsWithOneGroup) {
  // The two cubes become one group, which together with `c` makes 2. The overlap is a cube of side
  // 0.5, volume 0.125, counted once: 1 + 1 - 0.125 = 1.875. The undo restores the three cubes for
  // the second tool.
  for (const char* tool : {"ents.union([a, b])", "ents.outerShell([a, b])"}) {
    SCOPED_TRACE(tool);
    RunTool(tool, "Group(");
    const std::vector<model::Group> groups = Groups();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_NEAR(Volume(groups.back()), 2.0 - 0.125, 1e-9);
    EXPECT_TRUE(model::IsClosedSolid(groups.back().GetDefinition().GetEntities()));
    Undo();
  }
}

TEST_F(SolidToolTest, EachToolGivesItsPartOfTheSolids) {
  struct Row {
    const char* tool;
    size_t groups;       // at the root after the tool
    double last_volume;  // of the newest group
  };
  // The group counts follow from what each tool consumes, with `c` always left over. Subtract and
  // intersect turn `a` and `b` into one group, giving 2. Trim replaces only its target and keeps
  // `b`, giving 3. Split leaves three pieces, the two remainders and the overlap, giving 4. The
  // modified target stays one group beside `b` and `c`, giving 3. A remainder of either cube is 1
  // - 0.125 = 0.875.
  const Row rows[] = {
      {"ents.subtract(a, b)", 2, 1.0 - 0.125},
      {"ents.intersect([a, b])", 2, 0.125},
      {"ents.trim(a, b)", 3, 1.0 - 0.125},
      {"ents.split(a, b)", 4, 1.0 - 0.125},
      {"ents.modifySolid(a, b, 'subtract')", 3, 1.0 - 0.125},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.tool);
    RunTool(row.tool, "");
    const std::vector<model::Group> groups = Groups();
    ASSERT_EQ(groups.size(), row.groups);
    // The modified target keeps its place in the list; the new groups come last.
    const model::Group& changed =
        std::string_view(row.tool).starts_with("ents.modifySolid") ? groups[0] : groups.back();
    EXPECT_NEAR(Volume(changed), row.last_volume, 1e-9);
    Undo();
    // Checks that the undo put back all three cubes, since the next row counts from them.
    ASSERT_EQ(Groups().size(), 3u);
  }
}

// A box against part of another's side: the union keeps vertices on straight runs of the faces' loops (where one
// box's edges meet the other's faces), and the triangles of every face still close at them, each side of a triangle
// shared by exactly two, none of them flat.
TEST_F(SolidToolTest, TheFaceTrianglesOfAUnionAreWatertight) {
  // These become `groups[3]` and `groups[4]`, after the three cubes. They touch in the plane x =
  // 11 over only a quarter of each side, so corners and edges of one box fall inside the other's
  // faces.
  AddBoxGroup(document_.GetMutableModel(), {10, 0, 0}, {11, 1, 1});
  AddBoxGroup(document_.GetMutableModel(), {11, 0.5, 0.5}, {12, 1.5, 1.5});
  // `sides` counts how often each triangle side occurs. Sorting the two end points gives a side
  // the same key in either direction, and the keys hold exact coordinates, so points that differ
  // even in the last digit leave sides counted as open. `flat` counts triangles whose cross
  // product is nearly zero, and `onRuns` counts loop vertices that no triangle of the face uses as
  // a corner.
  const std::string script =
      "const m = quarvel.activeModel; const groups = m.entities.ofType('Group');\n"
      "const union = m.operation('Union', () => m.entities.union([groups[3], groups[4]]));\n"
      "const sides = new Map(); let triangles = 0; let flat = 0; let onRuns = 0;\n"
      "const key = (p) => `${p.x},${p.y},${p.z}`;\n"
      "for (const face of union.entities.ofType('Face')) {\n"
      "  const corners = new Set(face.triangles.flat().map(key));\n"
      "  for (const loop of face.loops) onRuns += loop.edgeUses.filter((u) => "
      "!corners.has(key(u.start.position))).length;\n"
      "  for (const [a, b, c] of face.triangles) {\n"
      "    ++triangles;\n"
      "    const u = [b.x - a.x, b.y - a.y, b.z - a.z]; const v = [c.x - a.x, c.y - a.y, c.z - a.z];\n"
      "    const n = [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]];\n"
      "    if (Math.hypot(...n) <= 1e-12) ++flat;\n"
      "    for (const [p, q] of [[a, b], [b, c], [c, a]]) {\n"
      "      const side = [key(p), key(q)].sort().join(' ');\n"
      "      sides.set(side, (sides.get(side) ?? 0) + 1);\n"
      "    }\n"
      "  }\n"
      "}\n"
      "const open = [...sides.values()].filter((n) => n !== 2).length;\n"
      "console.log(JSON.stringify({ closed: union.isSolid, triangles: triangles > 0, flat, onRuns, open }));\n";
  ASSERT_TRUE(RunText(script).has_value()) << runtime_->Output();
  // The check for at least one triangle matters: with none at all, `flat` and `open` would be 0 as
  // well.
  EXPECT_EQ(runtime_->Output(), "{\"closed\":true,\"triangles\":true,\"flat\":0,\"onRuns\":0,\"open\":0}\n");
}

TEST_F(SolidToolTest, SolidListsAreCheckedBeforeTheKernel) {
  // Where several arguments are wrong, the error shows which check comes first. Some lists pass
  // the type checks and fail on geometry: `a` and `b` overlap, but `c` touches neither, so
  // intersecting all three leaves nothing and splitting `a` by `c` has nothing to split. 'Union'
  // is refused because the mode is matched with its exact case. The last step confirms that the
  // three groups outlived all the failures.
  const Step steps[] = {
      {"const m = quarvel.activeModel; const ents = m.entities; const [a, b, c] = ents.ofType('Group');\n"
       "const op = (body) => m.operation('Solid', body);\n"
       "const edge = op(() => ents.addEdges([[9, 9, 9], [10, 9, 9]]))[0]; typeof op",
       "\"function\"\n"},
      {"op(() => ents.union([]))", "RangeError: This solid tool needs at least 1 solids", true},
      {"op(() => ents.split(a))", "TypeError: Expected a Quarvel entity", true},
      {"op(() => ents.intersect([a]))", "RangeError: This solid tool needs at least 2 solids", true},
      {"op(() => ents.union([edge, a]))", "TypeError: Solid tools take Group and ComponentInstance values", true},
      {"op(() => ents.union([m.entities.addFace([[0, 0, 3], [1, 0, 3], [1, 1, 3]]), a]))",
       "TypeError: Solid tools take Group and ComponentInstance values", true},
      {"op(() => ents.subtract(a, a))", "ModelError: a solid boolean needs two different solids", true},
      {"op(() => ents.modifySolid(a, b, 'Union'))", "RangeError: Expected \"union\", \"subtract\" or \"intersect\"",
       true},
      {"op(() => ents.modifySolid(a, b, 'unio'))", "RangeError: Expected \"union\", \"subtract\" or \"intersect\"",
       true},
      {"op(() => ents.modifySolid(a, b, 0))", "TypeError: Expected a string", true},
      // The solids are checked before the mode.
      {"op(() => ents.modifySolid(a, edge, 0))", "TypeError: Solid tools take Group and ComponentInstance values",
       true},
      {"op(() => ents.intersect([a, b, c]))", "ModelError: the result would be empty", true},
      {"op(() => ents.split(a, c))", "ModelError: the solids do not overlap, so there is nothing to split", true},
      {"op(() => ents.intersectWith([a.start]))", "TypeError: Expected a Quarvel entity", true},
      {"ents.ofType('Group').length", "3\n"},
  };
  RunSteps(steps);
}

TEST_F(SolidToolTest, TrimOfAWhollyCoveredTargetLeavesNothing) {
  // The box from -1 to 2 encloses `a` completely and is the fourth group. Trimming consumes `a`
  // and makes no new group, so 4 - 1 = 3 remain.
  AddBoxGroup(document_.GetMutableModel(), {-1, -1, -1}, {2, 2, 2});
  RunTool("ents.trim(a, ents.ofType('Group')[3])", "null\n");
  EXPECT_EQ(Groups().size(), 3u);
}

TEST_F(SolidToolTest, IntersectWithDrawsTheCrossingsIntoTheContext) {
  // Two empty lists are accepted and give an empty array rather than an error. The crossing edges
  // come back in an ordinary array that the script may change.
  const Step steps[] = {
      {"const m = quarvel.activeModel; const ents = m.entities; const [a, b] = ents.ofType('Group');\n"
       "m.operation('None', () => ents.intersectWith([], []))",
       "[]\n"},
      {"const edges = m.operation('Cross', () => ents.intersectWith([a], [b]));\n"
       "[edges.length > 0, edges.every((e) => e.type === 'Edge'), Object.isFrozen(edges)]",
       "[true, true, false]\n"},
  };
  RunSteps(steps);
  // Confirms from the model itself that the edges lie at the root, the context the script called
  // on, and not inside either group.
  EXPECT_FALSE(document_.GetModel().GetRootEntities().GetEdges().empty());
}

TEST_F(SolidToolTest, ABadValueInsideAnOperationLeavesTheSavedProjectAsItWas) {
  // `a.start` is undefined because a group has no such property, so it is refused like any other
  // value that is not an entity.
  const BadValue cases[] = {
      {"ents.union([])", "RangeError: This solid tool needs at least 1 solids"},
      {"ents.union(['a'])", "TypeError: Expected a Quarvel entity"},
      {"ents.subtract(a, a)", "ModelError: a solid boolean needs two different solids"},
      {"ents.intersect([a, b, c])", "ModelError: the result would be empty"},
      {"ents.split(a, c)", "ModelError: the solids do not overlap"},
      {"ents.trim(a, 'b')", "TypeError: Expected a Quarvel entity"},
      {"ents.modifySolid(a, b, 'merge')", "RangeError: Expected \"union\", \"subtract\" or \"intersect\""},
      {"ents.outerShell([a, edge])", "TypeError: Solid tools take Group and ComponentInstance values"},
      {"ents.intersectWith([a], [a.start])", "TypeError: Expected a Quarvel entity"},
  };
  // Intersecting three solids has made and erased groups when its second step fails.
  ExpectBadValuesLeaveTheProject(
      "  const [a, b, c] = ents.ofType('Group'); const [edge] = ents.addEdges([[9, 9, 9], [10, 9, 9]]);", cases);
}

// The faces a listed container contributes: every face below it, under the composed transformations, with the
// container's source number; a definition placed twice contributes its faces twice.
TEST_F(SolidToolTest, FaceOccurrencesFollowTheNesting) {
  model::Model& model = document_.GetMutableModel();
  auto operation = model.BeginOperation("Nest");
  ASSERT_TRUE(operation.has_value());
  const model::Entities root = model.GetRootEntities();
  // The outer group stands at x = 10 and holds two groups: `inner`, moved 20 along y, and `part`,
  // which keeps its default place.
  const model::Group outer = *root.AddGroup(*operation);
  ASSERT_TRUE(outer.SetTransformation(*operation, cgmath::Affine3<double>::Translation({10, 0, 0})).has_value());
  const model::Entities inside = outer.GetDefinition().GetEntities();
  const model::Group inner = *inside.AddGroup(*operation);
  ASSERT_TRUE(inner.SetTransformation(*operation, cgmath::Affine3<double>::Translation({0, 20, 0})).has_value());
  AddBox(inner.GetDefinition().GetEntities(), *operation, {0, 0, 0}, {1, 1, 1});
  const model::Group part = *inside.AddGroup(*operation);
  AddBox(part.GetDefinition().GetEntities(), *operation, {0, 0, 0}, {1, 1, 1});
  const model::Entities part_contents = part.GetDefinition().GetEntities();
  const std::vector<model::Face> faces = part_contents.GetFaces();
  // The six faces of `part` move into a new component, leaving one instance where they were.
  // AddInstance then places the same definition again 30 higher, so `part` contributes 12 faces
  // from 6 stored ones.
  const auto component =
      part_contents.MakeComponent(*operation, std::vector<model::DrawingElement>(faces.begin(), faces.end()), "Part");
  ASSERT_TRUE(component.has_value()) << component.error().message;
  ASSERT_TRUE(part_contents
                  .AddInstance(*operation, component->GetDefinition(), cgmath::Affine3<double>::Translation({0, 0, 30}))
                  .has_value());
  ASSERT_TRUE(operation->Commit().has_value());

  const std::vector<model::Group> cubes = Groups();
  // The same cube is listed first and last, to show that a repeated element adds its faces again
  // but keeps its number.
  const std::vector<model::DrawingElement> elements = {cubes[0], outer, cubes[0]};
  detail::SourceNumbers sources;
  const std::vector<model::FaceOccurrence> occurrences = detail::AddFaceOccurrences(elements, sources);
  // The first cube twice (source 1 both times), then the inner box and the part's two placements (source 2).
  ASSERT_EQ(occurrences.size(), 6u + 6u + 6u + 6u + 6u);
  // Three list entries give two numbers, since the cube is counted once; numbering starts at 1.
  EXPECT_EQ(sources.size(), 2u);
  for (size_t i = 0; i < occurrences.size(); ++i) {
    // The faces come in list order: 0 to 5 from the cube, 6 to 23 from the three boxes under
    // `outer`, and 24 to 29 from the cube again.
    const bool first_cube = i < 6 || i >= 24;
    EXPECT_EQ(occurrences[i].source_index, first_cube ? 1u : 2u) << i;
  }
  // Each index is the first face of a box of six. The offsets of the nested containers add up: 10
  // along x from `outer` with 20 along y from `inner`, then 10 alone for the first placement in
  // `part`, then 10 with 30 along z for the second.
  EXPECT_EQ(occurrences[6].transform.Translation(), (cgmath::Vector3<double>{10, 20, 0}));
  EXPECT_EQ(occurrences[12].transform.Translation(), (cgmath::Vector3<double>{10, 0, 0}));
  EXPECT_EQ(occurrences[18].transform.Translation(), (cgmath::Vector3<double>{10, 0, 30}));
}

}  // namespace
}  // namespace scripting
