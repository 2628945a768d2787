// Tests of checking one drawing context's contents in a project buffer, and of the UTF-8 and plugin-data tests.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "file/ProjectBuffers.h"
#include "file/ProjectJson.h"
#include "project/detail/ProjectValidation.h"

namespace model::project {
namespace {

using test::CompileProject;
using test::EntitiesJson;
using test::JsonFields;

// One row of the tables given to RunCases: the root fields are compiled as the root contents, and
// the message is the exact error expected. The project fields have a default so that a row without
// materials or definitions can stop after the message.
struct GeometryCase {
  const char* name;
  JsonFields root;          // fields of the root contents
  const char* message;      // nullptr: the contents pass
  JsonFields project = {};  // further project fields
};

// A unit square: four vertices, four edges, one loop of their uses.
const JsonFields kSquare = {
    {"vertices", "[{x: 0, y: 0, z: 0}, {x: 1, y: 0, z: 0}, {x: 1, y: 1, z: 0}, {x: 0, y: 1, z: 0}]"},
    {"edges", "[{start: 0, end: 1}, {start: 1, end: 2}, {start: 2, end: 3}, {start: 3, end: 0}]"},
    {"loops",
     "[{edge_uses: [{edge: 0, reversed: false}, {edge: 1, reversed: false}, {edge: 2, reversed: false}, {edge: 3, "
     "reversed: false}]}]"},
    {"faces", "[{loops: [0]}]"}};

// Vertices 0 and 1 lie one unit apart and an absent start reads as 0, so an edge written as {end:
// 1} on these points is sound and has length 1. Cases about other edge fields build on that.
const char* const kTwoPoints = "[{x: 0, y: 0, z: 0}, {x: 1, y: 0, z: 0}]";

// Each change replaces the whole text of its field, and the other fields stay as in kSquare. With
// faces changed to an empty list, for example, the one loop remains but loses its owner, which is
// the case of unowned loops.
JsonFields Square(JsonFields changes) {
  JsonFields fields = kSquare;
  for (auto& [name, value] : changes) fields[name] = value;
  return fields;
}

// Four vertices on the circle of radius `r` about the origin in the xy plane, at quarter turns from the x axis,
// joined by four edges; the curve fields come from the case.
JsonFields QuarterTurns(double r, const std::string& curve) {
  // std::to_string writes six decimals, so 1.001 becomes 1.001000. Negative coordinates are made
  // by putting a minus sign before this text, so r itself must not be negative.
  const std::string R = std::to_string(r);
  return {{"vertices", "[{x: " + R + ", y: 0, z: 0}, {x: 0, y: " + R + ", z: 0}, {x: -" + R +
                           ", y: 0, z: 0}, {x: 0, y: -" + R + ", z: 0}]"},
          {"edges", "[{start: 0, end: 1}, {start: 1, end: 2}, {start: 2, end: 3}, {start: 3, end: 0}]"},
          {"curves", "[" + curve + "]"}};
}

// Angles count from the x axis towards the y axis, so vertex i of QuarterTurns sits at i quarter
// turns. The radius is given separately from the one in QuarterTurns, which lets a case place the
// vertices off the circle. Nothing is inserted between the angles and the extra text, so the extra
// text must bring its own leading comma.
std::string Arc(double r, const std::string& edges, const std::string& angles, const std::string& extra = "") {
  return "{edges: " + edges + ", is_arc: true, center: {x: 0, y: 0, z: 0}, radius: " + std::to_string(r) +
         ", normal: {x: 0, y: 0, z: 1}, x_axis: {x: 1, y: 0, z: 0}, " + angles + extra + "}";
}

// The end angle is 2π to the precision of a double. The Curves test also tries 6.28318530717959,
// about 4e-15 more, and expects a refusal, so these digits must not be shortened or rounded up.
const std::string kFullTurn = "start_angle: 0, end_angle: 6.283185307179586";

// Compiles the case to a buffer and checks its root contents directly, without going through
// ValidateProject. The whole project is passed along as well, because material, layer and
// definition indices in the contents refer to lists kept there.
ProjectCheck ValidateRoot(const GeometryCase& c) {
  JsonFields fields = c.project;
  // Set after the copy of the project fields, so the contents of the case win over a root_entities
  // entry among them.
  fields["root_entities"] = EntitiesJson(c.root);
  const std::vector<uint8_t> bytes = CompileProject(fields);
  // The project is a view into the bytes, not a copy, so the bytes must stay alive until the check
  // has returned.
  const Project& project = *GetSizePrefixedProject(bytes.data());
  return ValidateGeometry(*project.root_entities(), project);
}

// Runs the rows in order. A row that wrongly passes ends the run at the ASSERT, while a wrong
// message is recorded and the next row still runs. The ASSERT leaves this function but not the
// calling test, and it needs a function that returns void.
void RunCases(const std::vector<GeometryCase>& cases) {
  for (const GeometryCase& c : cases) {
    // The rows share the assertions below, so without the trace a failure would not tell which row
    // it came from.
    SCOPED_TRACE(c.name);
    const ProjectCheck result = ValidateRoot(c);
    if (c.message == nullptr) {
      // The streamed error is evaluated only when the expectation fails, which is exactly when
      // there is an error to read.
      EXPECT_TRUE(result.has_value()) << result.error();
    } else {
      // Must stop here rather than carry on, since the next line reads an error that a passing
      // result does not hold.
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error(), c.message);
    }
  }
}

// Many limits are tested from both sides: a coordinate of -100000 passes and 100000.0001 fails,
// material -1 means none and -2 is invalid, and a placement needs exactly nine values, all finite.
// Index cases use the first index past the end, such as edge 4 of four edges or loop 1 of one
// loop.
TEST(ProjectGeometryValidationTest, References) {
  // With one material in the project, index 0 is valid. The row with edge material -2 has it too,
  // so its refusal cannot be put down to an empty material list.
  const JsonFields one_material = {{"materials", "[{name: \"m\", color: {r: 1, g: 1, b: 1, a: 1}}]"}};
  // The rows for material -2 and for layer 0 run their edge from vertex 0 to itself, yet expect
  // the reference message. The references of an edge must therefore be checked before its length,
  // or these rows would report a zero-length edge.
  RunCases({
      {"empty contents", {}, nullptr},
      {"a square face", kSquare, nullptr},
      {"an edge without end runs to vertex 0",
       Square({{"edges", "[{start: 1}, {start: 1, end: 2}, {start: 2, end: 3}, {start: 3}]"}}), nullptr},
      {"nonfinite vertex",
       Square({{"vertices", "[{x: 0, y: 0, z: 0}, {x: nan, y: 0, z: 0}, {x: 1, y: 1, z: 0}, {x: 0, y: 1, z: 0}]"}}),
       "Project contains a nonfinite vertex"},
      {"infinite vertex", {{"vertices", "[{x: 0, y: inf, z: 0}]"}}, "Project contains a nonfinite vertex"},
      {"vertex at the edge of the coordinate range", {{"vertices", "[{x: 0, y: -100000, z: 0}]"}}, nullptr},
      {"vertex beyond the coordinate range",
       {{"vertices", "[{x: 0, y: 100000.0001, z: 0}]"}},
       "Project contains a vertex outside the supported coordinate range of ±1e5 m"},
      {"vertex at 1e300",
       {{"vertices", "[{x: 0, y: 0, z: -1e300}]"}},
       "Project contains a vertex outside the supported coordinate range of ±1e5 m"},
      {"denormal vertex", {{"vertices", "[{x: 5e-324, y: 1e-300, z: 0}]"}}, nullptr},
      {"edge end beyond the vertices",
       {{"vertices", "[{x: 0, y: 0, z: 0}]"}, {"edges", "[{end: 1}]"}},
       "Project contains an invalid edge reference"},
      {"edge material -1", {{"vertices", kTwoPoints}, {"edges", "[{end: 1, material: -1}]"}}, nullptr},
      {"edge material 0 of one",
       {{"vertices", kTwoPoints}, {"edges", "[{end: 1, material: 0}]"}},
       nullptr,
       one_material},
      {"edge material -2",
       {{"vertices", "[{x: 0, y: 0, z: 0}]"}, {"edges", "[{material: -2}]"}},
       "Project contains an invalid edge reference",
       one_material},
      {"edge layer 0 without layers",
       {{"vertices", "[{x: 0, y: 0, z: 0}]"}, {"edges", "[{layer: 0}]"}},
       "Project contains an invalid edge reference"},
      {"empty loop", Square({{"loops", "[{edge_uses: []}]"}}), "Project contains an empty loop"},
      {"loop edge beyond the edges",
       Square({{"loops", "[{edge_uses: [{edge: 0, reversed: false}, {edge: 4, reversed: false}]}]"}}),
       "Project contains an invalid loop edge"},
      {"face without loops", Square({{"faces", "[{loops: [0]}, {loops: []}]"}}), "Project contains invalid face data"},
      {"face back material -2", Square({{"faces", "[{loops: [0], back_material: -2}]"}}),
       "Project contains invalid face data"},
      {"face loop beyond the loops", Square({{"faces", "[{loops: [1]}]"}}),
       "Project contains invalid or shared face loops"},
      {"two faces share a loop", Square({{"faces", "[{loops: [0]}, {loops: [0]}]"}}),
       "Project contains invalid or shared face loops"},
      {"a loop no face lists", Square({{"faces", "[]"}}), "Project contains unowned loops"},
      // The missing owner is reported only once every face has passed.
      {"unowned loop after a bad placement",
       Square({{"loops", "[{edge_uses: [{edge: 0, reversed: false}]}, {edge_uses: [{edge: 1, reversed: false}]}]"},
               {"faces", "[{loops: [0], uv_transform: [1, 0, 0, 0, 1, 0, 0, 0]}]"}}),
       "Project contains invalid texture coordinates"},
      {"placement of 9 values", Square({{"faces", "[{loops: [0], uv_transform: [1, 0, 0, 0, 1, 0, 0, 0, 1]}]"}}),
       nullptr},
      {"placement of 8 values", Square({{"faces", "[{loops: [0], uv_transform: [1, 0, 0, 0, 1, 0, 0, 0]}]"}}),
       "Project contains invalid texture coordinates"},
      {"back placement of 10 values",
       Square({{"faces", "[{loops: [0], back_uv_transform: [1, 0, 0, 0, 1, 0, 0, 0, 1, 0]}]"}}),
       "Project contains invalid texture coordinates"},
      {"placement with NaN", Square({{"faces", "[{loops: [0], uv_transform: [1, 0, 0, 0, nan, 0, 0, 0, 1]}]"}}),
       "Project contains invalid texture coordinates"},
  });
}

// A zero-length edge is reported before a face without a normal. The rectangle of no height has
// both faults: edges 1 and 3 join coincident vertices and its face is flat, and the message
// expected is the one for edge 1, the lower of the two.
TEST(ProjectGeometryValidationTest, EdgeLengthsAndFaceNormals) {
  // Edges and faces are named by their index from 0, so this is the second edge in the list.
  const char* const kZeroLengthEdge1 = "Project contains a zero-length edge: edge 1 of the root contents";
  const char* const kNoNormal = "Project contains a face without a normal: face 0 of the root contents";
  // Takes the three edges in the direction they are stored, so the edges of a case have to run
  // head to tail themselves.
  const char* const kTriangleLoop =
      "[{edge_uses: [{edge: 0, reversed: false}, {edge: 1, reversed: false}, {edge: 2, reversed: false}]}]";
  // Loop 0 is a sound square of side 4. Loop 1 passes through x = 1, 2 and 3 at y = 1 and back, so
  // it encloses no area, but its edges have lengths 1, 1 and 2. That keeps the zero-length check
  // quiet and leaves the normal as the only thing to fail. The faces are left out for with_faces
  // to add.
  const JsonFields square_with_hole = {{"vertices",
                                        "[{x: 0, y: 0, z: 0}, {x: 4, y: 0, z: 0}, {x: 4, y: 4, z: 0}, {x: 0, y: 4, z: "
                                        "0}, {x: 1, y: 1, z: 0}, {x: 2, y: 1, z: 0}, {x: 3, y: 1, z: 0}]"},
                                       {"edges",
                                        "[{start: 0, end: 1}, {start: 1, end: 2}, {start: 2, end: 3}, {start: 3, end: "
                                        "0}, {start: 4, end: 5}, {start: 5, end: 6}, {start: 6, end: 4}]"},
                                       {"loops",
                                        "[{edge_uses: [{edge: 0, reversed: false}, {edge: 1, reversed: false}, {edge: "
                                        "2, reversed: false}, {edge: 3, reversed: false}]}, {edge_uses: [{edge: 4, "
                                        "reversed: false}, {edge: 5, reversed: false}, {edge: 6, reversed: false}]}]"}};
  // The fields are taken by value, so each case alters its own copy and the shared square with its
  // hole stays as it was.
  const auto with_faces = [](JsonFields fields, const char* faces) {
    fields["faces"] = faces;
    return fields;
  };
  // The limit for edge length lies between the two close pairs: ends 1e-10 apart fail and ends
  // 1e-8 apart pass. In the rows with two loops the first loop listed is the outer one, so the
  // same flat loop fails as [1, 0] and passes as [0, 1].
  RunCases({
      {"a rectangle of no height",
       Square({{"vertices", "[{x: 0, y: 0, z: 0}, {x: 2, y: 0, z: 0}, {x: 2, y: 0, z: 0}, {x: 0, y: 0, z: 0}]"}}),
       kZeroLengthEdge1},
      {"an edge from a vertex to itself",
       {{"vertices", kTwoPoints}, {"edges", "[{end: 1}, {start: 1, end: 1}]"}},
       kZeroLengthEdge1},
      {"ends 1e-10 apart",
       {{"vertices", "[{x: 5, y: 5, z: 5}, {x: 5, y: 5, z: 5.0000000001}]"}, {"edges", "[{end: 1}, {start: 1}]"}},
       "Project contains a zero-length edge: edge 0 of the root contents"},
      {"ends 1e-8 apart",
       {{"vertices", "[{x: 5, y: 5, z: 5}, {x: 5, y: 5, z: 5.00000001}]"}, {"edges", "[{end: 1}]"}},
       nullptr},
      {"a triangle on one line",
       {{"vertices", "[{x: 0, y: 0, z: 0}, {x: 1, y: 0, z: 0}, {x: 2, y: 0, z: 0}]"},
        {"edges", "[{start: 0, end: 1}, {start: 1, end: 2}, {start: 2, end: 0}]"},
        {"loops", kTriangleLoop},
        {"faces", "[{loops: [0]}]"}},
       kNoNormal},
      {"a loop of two edges",
       {{"vertices", kTwoPoints},
        {"edges", "[{start: 0, end: 1}, {start: 1, end: 0}]"},
        {"loops", "[{edge_uses: [{edge: 0, reversed: false}, {edge: 1, reversed: false}]}]"},
        {"faces", "[{loops: [0]}]"}},
       kNoNormal},
      // Read forwards the second and third edges would give the corners 0, 2, 0.
      {"a triangle walked against two of its edges",
       {{"vertices", "[{x: 0, y: 0, z: 0}, {x: 1, y: 0, z: 0}, {x: 0, y: 1, z: 0}]"},
        {"edges", "[{start: 0, end: 1}, {start: 2, end: 1}, {start: 0, end: 2}]"},
        {"loops", "[{edge_uses: [{edge: 0, reversed: false}, {edge: 1, reversed: true}, {edge: 2, reversed: true}]}]"},
        {"faces", "[{loops: [0]}]"}},
       nullptr},
      {"a flat outer loop", with_faces(square_with_hole, "[{loops: [1, 0]}]"), kNoNormal},
      // A flat hole is the model validator's to refuse, with the other hole checks.
      {"a flat hole", with_faces(square_with_hole, "[{loops: [0, 1]}]"), nullptr},
      {"the second face flat", with_faces(square_with_hole, "[{loops: [0]}, {loops: [1]}]"),
       "Project contains a face without a normal: face 1 of the root contents"},
  });
}

// A failing record of a definition is named by the definition's place in the project.
TEST(ProjectGeometryValidationTest, NamesTheDefinitionOfAFailingRecord) {
  // Used for both the first definition and the root contents, so that the second definition is the
  // one place where the check can fail.
  const std::string sound = EntitiesJson({{"vertices", kTwoPoints}, {"edges", "[{end: 1}]"}});
  // Both indices are valid and the two vertices coincide, so the length is the only fault.
  const std::string short_edge =
      EntitiesJson({{"vertices", "[{x: 0, y: 0, z: 0}, {x: 0, y: 0, z: 0}]"}, {"edges", "[{end: 1}]"}});
  const std::vector<uint8_t> bytes = CompileProject(
      {{"definitions", "[{name: \"a\", entities: " + sound + "}, {name: \"b\", entities: " + short_edge + "}]"},
       {"root_entities", sound}});
  // The whole project is checked here, since ValidateGeometry on the root contents would not reach
  // the definitions. The expected text gives the index 1, not the name b.
  const ProjectCheck result = ValidateProject(*GetSizePrefixedProject(bytes.data()));
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "Project contains a zero-length edge: edge 0 of definition 1");
}

// Long enough to be checked in parallel ranges.
constexpr uint32_t kLongList = 70'000;

// A context of `kLongList` edges, each from vertex 0 to vertex 1 unless it is one of `short_edges`, which run from
// vertex 0 to vertex 2 on top of it.
ProjectCheck ValidateLongEdgeList(const std::set<uint32_t>& short_edges) {
  // The buffer is built directly instead of from JSON text, which would have to spell out all
  // 70,000 edges.
  flatbuffers::FlatBufferBuilder builder;
  // Vertex 2 repeats the position of vertex 0. An edge from 0 to 2 thus has valid references and
  // differs from the sound edges in its length alone.
  const Vec3 vertices[] = {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 0, 0)};
  std::vector<flatbuffers::Offset<Edge>> edges;
  edges.reserve(kLongList);
  // Every edge table is finished before the vector that lists them is started, because a
  // FlatBuffers builder cannot nest one object inside another under construction.
  for (uint32_t i = 0; i < kLongList; ++i) edges.push_back(CreateEdge(builder, 0, short_edges.contains(i) ? 2 : 1));
  const std::vector<uint8_t> bytes = test::FinishProject(
      builder, {.vertices = builder.CreateVectorOfStructs(vertices, 3), .edges = builder.CreateVector(edges)});
  // The root points into the bytes above, which therefore have to outlive the check on the next
  // line.
  const Project& root = *GetSizePrefixedProject(bytes.data());
  return ValidateGeometry(*root.root_entities(), root);
}

// The list without short edges comes first and must pass, which shows that the later failures come
// from the chosen edges. The message must name the lowest bad index, whichever parallel range
// finishes first.
TEST(ProjectGeometryValidationTest, LongEdgeListsReportTheFirstZeroLengthEdge) {
  EXPECT_TRUE(ValidateLongEdgeList({}).has_value());
  // The sets try the last edge of the list, two bad edges far apart, and two neighbours at the
  // middle with a third further on. The first set spells out its type because the element type of
  // the list is deduced from it; the plain braces after it have none.
  for (const std::set<uint32_t>& short_edges : {std::set<uint32_t>{69'999}, {3, 45'000}, {35'001, 35'000, 60'000}}) {
    const ProjectCheck result = ValidateLongEdgeList(short_edges);
    ASSERT_FALSE(result.has_value());
    // A std::set is sorted, so its first element is the smallest index whatever the order written:
    // 35,000 for the set that starts with 35,001.
    EXPECT_EQ(result.error(), "Project contains a zero-length edge: edge " + std::to_string(*short_edges.begin()) +
                                  " of the root contents");
  }
}

// A context of `kLongList` faces and one loop more, long enough to be checked in parallel ranges: face i lists
// loop i unless `loops_of` says otherwise, and has material -1 unless `material_of` says otherwise. Every loop runs
// round one triangle, apart from the loops in `flat`, which run along one line.
ProjectCheck ValidateLongFaceList(const std::map<uint32_t, std::vector<uint32_t>>& loops_of,
                                  const std::map<uint32_t, int32_t>& material_of, const std::set<uint32_t>& flat = {}) {
  flatbuffers::FlatBufferBuilder builder;
  // Vertices 0, 1 and 2 form a triangle. Vertices 0, 1 and 3 lie on the x axis at 0, 1 and 2.
  const Vec3 vertices[] = {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(2, 0, 0)};
  const std::vector edges = {CreateEdge(builder, 0, 1), CreateEdge(builder, 1, 2), CreateEdge(builder, 2, 0),
                             CreateEdge(builder, 1, 3), CreateEdge(builder, 3, 0)};
  const EdgeUse triangle[] = {EdgeUse(0, false), EdgeUse(1, false), EdgeUse(2, false)};
  // Runs from 0 to 1, on to 3 and back to 0. No edge on the way has zero length, so a face with
  // this outer loop gets as far as the check of its normal.
  const EdgeUse line[] = {EdgeUse(0, false), EdgeUse(3, false), EdgeUse(4, false)};
  const auto triangle_loop = CreateLoop(builder, builder.CreateVectorOfStructs(triangle, 3));
  const auto line_loop = CreateLoop(builder, builder.CreateVectorOfStructs(line, 3));
  // All entries point to one stored table, which keeps the buffer small. Ownership is counted by
  // index in this vector, so entries that share a table are still different loops. There are
  // 70,001 entries for 70,000 faces, so by default the last one has no owner.
  std::vector<flatbuffers::Offset<Loop>> loops(kLongList + 1, triangle_loop);
  // An index may go up to kLongList, the extra loop; anything larger would write past the end of
  // the vector.
  for (const uint32_t loop : flat) loops[loop] = line_loop;
  std::vector<flatbuffers::Offset<Face>> faces;
  faces.reserve(kLongList);
  for (uint32_t f = 0; f < kLongList; ++f) {
    const auto listed = loops_of.find(f);
    // Created before CreateFace is called, since the list of loops has to be finished before the
    // face table begins. Without an entry in loops_of, face f gets the single loop f.
    const auto face_loops = builder.CreateVector(listed != loops_of.end() ? listed->second : std::vector<uint32_t>{f});
    const auto material = material_of.find(f);
    faces.push_back(CreateFace(builder, face_loops, material != material_of.end() ? material->second : -1));
  }
  // The vectors are finished while the arguments are built, before the project that refers to them
  // is put together.
  const std::vector<uint8_t> bytes =
      test::FinishProject(builder, {.vertices = builder.CreateVectorOfStructs(vertices, 4),
                                    .edges = builder.CreateVector(edges),
                                    .loops = builder.CreateVector(loops),
                                    .faces = builder.CreateVector(faces)});
  const Project& root = *GetSizePrefixedProject(bytes.data());
  return ValidateGeometry(*root.root_entities(), root);
}

// Long lists are checked in parallel ranges; the failure reported is still the one a check in face order meets
// first, and a loop counts as shared only at the faces after the first one that lists it.
TEST(ProjectGeometryValidationTest, LongFaceListsReportTheFirstFailureInOrder) {
  // The same message covers a loop index out of range and a loop listed twice, so the names of the
  // cases tell which of the two is meant.
  constexpr const char* kShared = "Project contains invalid or shared face loops";
  constexpr const char* kBadData = "Project contains invalid face data";
  // Holds the arguments of ValidateLongFaceList with the expected message. The flat loops come
  // last and have a default, so that cases without them can leave them out.
  struct Case {
    const char* name;
    std::map<uint32_t, std::vector<uint32_t>> loops_of;
    std::map<uint32_t, int32_t> material_of;
    const char* message;
    std::set<uint32_t> flat = {};
  };
  constexpr uint32_t kLast = kLongList;  // the loop no face lists unless a case says so
  // Face 0 takes the extra loop in every case but one, to keep the unowned-loops message away. If
  // face 60,000 lists loop 40,000, face 40,000 had it first and the fault lies at 60,000, ahead of
  // the bad material at 65,000. If face 10 lists loop 69,999, the fault lies at face 69,999, which
  // lists it later, so the bad material at 50,000 is met first.
  const Case cases[] = {
      {"every loop once", {{0, {0, kLast}}}, {}, nullptr},
      {"a loop no face lists", {}, {}, "Project contains unowned loops"},
      {"a later face shares a loop before bad data", {{0, {0, kLast}}, {60'000, {40'000}}}, {{65'000, -2}}, kShared},
      {"bad data before the face that shares", {{0, {0, kLast}}, {10, {69'999}}}, {{50'000, -2}}, kBadData},
      {"one face lists its loop twice", {{0, {0, kLast}}, {5, {5, 5}}}, {}, kShared},
      {"a loop beyond the list", {{0, {0, kLast + 1}}}, {}, kShared},
      {"faces without a normal before bad data",
       {{0, {0, kLast}}},
       {{65'000, -2}},
       "Project contains a face without a normal: face 20000 of the root contents",
       {20'000, 50'000}},
      {"bad data before a face without a normal", {{0, {0, kLast}}}, {{10, -2}}, kBadData, {40'000}},
      {"only the outer loop gives the normal", {{0, {0, kLast}}}, {}, nullptr, {kLast}},
  };
  // Works as RunCases does, but the ASSERT stands in the test itself, so a case that wrongly
  // passes ends the whole test.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProjectCheck result = ValidateLongFaceList(c.loops_of, c.material_of, c.flat);
    if (c.message == nullptr) {
      EXPECT_TRUE(result.has_value()) << result.error();
    } else {
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error(), c.message);
    }
  }
}

// With a radius of 1, edge 0 runs from angle 0 to π/2, edge 1 from π/2 to π, and so on. The row
// for edge 1 with angles 0 to π therefore has both vertices on the circle and the right end, but
// its start should be at π/2. The circle spanning half a turn comes back to vertex 0, while its
// end angle points at vertex 2.
TEST(ProjectGeometryValidationTest, Curves) {
  // Some rows break more than one rule and so fix the order of the checks. The arc without a
  // centre ends at angle 1 instead of π/2, and the arc whose start equals its end matches neither
  // vertex; both must be refused before the endpoints are compared. A curve without is_arc passes
  // with a radius of -1, since its arc fields are not looked at.
  RunCases({
      {"empty curve", QuarterTurns(1, "{edges: []}"), "Project contains an empty curve"},
      {"plain curve", QuarterTurns(1, "{edges: [0, 1]}"), nullptr},
      {"edge twice in one curve", QuarterTurns(1, "{edges: [0, 0]}"),
       "Project contains invalid or shared curve membership"},
      {"edge in two curves", QuarterTurns(1, "{edges: [0, 1]}, {edges: [1, 2]}"),
       "Project contains invalid or shared curve membership"},
      {"edge beyond the edges", QuarterTurns(1, "{edges: [4]}"), "Project contains invalid or shared curve membership"},
      {"plain curve ignores arc fields", QuarterTurns(1, "{edges: [0], radius: -1, start_angle: 5}"), nullptr},
      {"full circle", QuarterTurns(1, Arc(1, "[0, 1, 2, 3]", kFullTurn, ", is_circle: true")), nullptr},
      {"quarter arc", QuarterTurns(1, Arc(1, "[0]", "start_angle: 0, end_angle: 1.5707963267948966")), nullptr},
      {"arc without centre",
       QuarterTurns(1,
                    "{edges: [0], is_arc: true, radius: 1, normal: {x: 0, y: 0, z: 1}, x_axis: {x: 1, y: 0, z: 0}, "
                    "end_angle: 1}"),
       "Project contains invalid arc geometry"},
      {"arc without radius",
       QuarterTurns(1,
                    "{edges: [0], is_arc: true, center: {x: 0, y: 0, z: 0}, normal: {x: 0, y: 0, z: 1}, x_axis: {x: 1, "
                    "y: 0, z: 0}, end_angle: 1}"),
       "Project contains invalid arc geometry"},
      {"arc with infinite angle", QuarterTurns(1, Arc(1, "[0]", "start_angle: 0, end_angle: inf")),
       "Project contains invalid arc geometry"},
      {"normal not unit",
       QuarterTurns(1,
                    "{edges: [0], is_arc: true, center: {x: 0, y: 0, z: 0}, radius: 1, normal: {x: 0, y: 0, z: 2}, "
                    "x_axis: {x: 1, y: 0, z: 0}, end_angle: 1.5707963267948966}"),
       "Project contains an invalid analytic arc frame or angle range"},
      {"x axis along the normal",
       QuarterTurns(1,
                    "{edges: [0], is_arc: true, center: {x: 0, y: 0, z: 0}, radius: 1, normal: {x: 0, y: 0, z: 1}, "
                    "x_axis: {x: 0, y: 0, z: 1}, end_angle: 1.5707963267948966}"),
       "Project contains an invalid analytic arc frame or angle range"},
      {"start equal to end", QuarterTurns(1, Arc(1, "[0]", "start_angle: 1, end_angle: 1")),
       "Project contains an invalid analytic arc frame or angle range"},
      {"a few ulps beyond a full turn",
       QuarterTurns(1, Arc(1, "[0, 1, 2, 3]", "start_angle: 0, end_angle: 6.28318530717959")),
       "Project contains an invalid analytic arc frame or angle range"},
      {"vertex off the circle", QuarterTurns(1.001, Arc(1, "[0]", "start_angle: 0, end_angle: 1.5707963267948966")),
       "Project arc vertices do not match its analytic circle"},
      {"start not at the start angle", QuarterTurns(1, Arc(1, "[1]", "start_angle: 0, end_angle: 3.141592653589793")),
       "Project arc endpoints do not match its analytic angles"},
      {"circle spanning half a turn",
       QuarterTurns(1, Arc(1, "[0, 1, 2, 3]", "start_angle: 0, end_angle: 3.141592653589793", ", is_circle: true")),
       "Project arc endpoints do not match its analytic angles"},
  });
}

// Both arcs miss their circle by the same distance and only one may pass, so no fixed tolerance
// could satisfy the two rows.
TEST(ProjectGeometryValidationTest, ArcToleranceFollowsTheRadius) {
  // Vertices 5e-4 off the circle: within 1e-6 r for radius 1000, beyond 1e-6 for radius 0.5.
  const auto off_circle = [](double r) {
    // The offset survives the six decimals of std::to_string: 1000 gives 1000.000500 and 0.5 gives
    // 0.500500. An offset below 5e-7 would be rounded away and leave the vertices on the circle.
    const std::string R = std::to_string(r + 5e-4);
    // The vertices use the enlarged radius and the arc keeps r, which makes the gap. Both vertices
    // stay at their proper angles, so the distance from the centre is the only fault.
    return JsonFields{{"vertices", "[{x: " + R + ", y: 0, z: 0}, {x: 0, y: " + R + ", z: 0}]"},
                      {"edges", "[{start: 0, end: 1}]"},
                      {"curves", "[" + Arc(r, "[0]", "start_angle: 0, end_angle: 1.5707963267948966") + "]"}};
  };
  // At radius 1000 the allowance is 1e-3, twice the gap. At radius 0.5 the gap is 500 times the
  // 1e-6 allowed.
  RunCases({{"radius 1000", off_circle(1000), nullptr},
            {"radius 0.5", off_circle(0.5), "Project arc vertices do not match its analytic circle"}});
}

// Containers, guides, texts, dimensions and section planes are each tried in a form that passes
// and in forms with one fault. A guide may have a zero direction but not a NaN one, and among the
// section planes of one context at most one may be active.
TEST(ProjectGeometryValidationTest, ContainersAndAnnotations) {
  // A container that names no definition refers to index 0, so even the plain container case needs
  // this entry. With one definition present, index 1 is the first invalid one.
  const JsonFields one_definition = {{"definitions", "[{name: \"d\", entities: " + EntitiesJson() + "}]"}};
  const auto container = [](const std::string& fields) {
    return JsonFields{{"containers", "[{name: \"c\", " + fields + "}]"}};
  };
  // Nine values for the linear part are followed by three for the translation, which is why the
  // translation cases change the eleventh value.
  const std::string identity = "transform: [1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0]";
  // The singular check looks at the size of the determinant and not at its sign: 1e-16 is refused,
  // while the mirror with determinant -1 passes. A NaN in the translation is reported as an
  // invalid transform, and a finite 1e100 as outside the coordinate range.
  RunCases({
      {"container", container(identity), nullptr, one_definition},
      {"definition beyond the definitions", container(identity + ", definition: 1"),
       "Project contains an invalid container reference or transform", one_definition},
      {"11 transform values", container("transform: [1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0]"),
       "Project contains an invalid container reference or transform", one_definition},
      {"NaN translation", container("transform: [1, 0, 0, 0, 1, 0, 0, 0, 1, 0, nan, 0]"),
       "Project contains an invalid container reference or transform", one_definition},
      {"determinant 1e-16", container("transform: [1e-16, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0]"),
       "Project contains a singular container transform", one_definition},
      {"mirror", container("transform: [-1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0]"), nullptr, one_definition},
      {"translation beyond the coordinate range", container("transform: [1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1e100, 0]"),
       "Project contains a container transform outside the supported coordinate range of ±1e5 m", one_definition},
      {"name with invalid UTF-8",
       {{"containers", "[{name: \"\\xC0\", " + identity + "}]"}},
       "Project contains a container name with invalid UTF-8",
       one_definition},
      {"guide", {{"guides", "[{position: {x: 0, y: 0, z: 0}, direction: {x: 0, y: 0, z: 0}}]"}}, nullptr},
      {"guide with NaN direction",
       {{"guides", "[{position: {x: 0, y: 0, z: 0}, direction: {x: nan, y: 0, z: 0}}]"}},
       "Project contains invalid guide geometry"},
      {"text with default style",
       {{"texts", "[{text: \"a\", point: {x: 0, y: 0, z: 0}, leader: {x: 0, y: 0, z: 0}}]"}},
       nullptr},
      {"empty text",
       {{"texts", "[{text: \"\", point: {x: 0, y: 0, z: 0}, leader: {x: 0, y: 0, z: 0}}]"}},
       "Project contains invalid text"},
      {"translucent text",
       {{"texts",
         "[{text: \"a\", point: {x: 0, y: 0, z: 0}, leader: {x: 0, y: 0, z: 0}, color: {r: 0, g: 0, b: 0, a: 0.5}}]"}},
       "Project contains invalid text"},
      {"text size 3",
       {{"texts", "[{text: \"a\", point: {x: 0, y: 0, z: 0}, leader: {x: 0, y: 0, z: 0}, size: 3}]"}},
       "Project contains invalid text"},
      {"screen text off the screen values",
       {{"texts",
         "[{text: \"a\", point: {x: 0, y: 0, z: 0}, leader: {x: 0, y: 0, z: 0}, screen_position: {x: inf, y: 0}}]"}},
       "Project contains invalid text"},
      {"dimension",
       {{"dimensions", "[{start: {x: 0, y: 0, z: 0}, end: {x: 1, y: 0, z: 0}, offset: {x: 0, y: 1, z: 0}}]"}},
       nullptr},
      {"dimension text with invalid UTF-8",
       {{"dimensions",
         "[{start: {x: 0, y: 0, z: 0}, end: {x: 1, y: 0, z: 0}, offset: {x: 0, y: 1, z: 0}, text: \"\\xFF\"}]"}},
       "Project contains invalid dimension geometry"},
      {"one active section plane",
       {{"section_planes",
         "[{point: {x: 0, y: 0, z: 0}, normal: {x: 0, y: 0, z: 1}, active: true}, {point: {x: 0, y: 0, z: 0}, normal: "
         "{x: 1, y: 0, z: 0}}]"}},
       nullptr},
      {"two active section planes",
       {{"section_planes",
         "[{point: {x: 0, y: 0, z: 0}, normal: {x: 0, y: 0, z: 1}, active: true}, {point: {x: 0, y: 0, z: 0}, normal: "
         "{x: 1, y: 0, z: 0}, active: true}]"}},
       "Project contains an invalid section plane"},
      {"section plane normal not unit",
       {{"section_planes", "[{point: {x: 0, y: 0, z: 0}, normal: {x: 0, y: 0, z: 1.1}}]"}},
       "Project contains an invalid section plane"},
  });
}

// Entries are checked in list order, and within one entry the form comes before the repeat. In the
// row with a, a and an empty key, the repeat at the second entry is reported first. In the last
// row the second entry is both a repeat and invalid UTF-8, and the invalid data is what counts.
TEST(ProjectGeometryValidationTest, PluginData) {
  // Puts the entries on one sound edge, so nothing but the plugin data can fail. The doubled
  // backslashes in the rows leave an escape in the JSON text, and the raw byte appears when that
  // text is parsed.
  const auto edge_data = [](const std::string& entries) {
    return JsonFields{{"vertices", kTwoPoints}, {"edges", "[{end: 1, plugin_data: [" + entries + "]}]"}};
  };
  // Keys need not be sorted, as b before a shows, and an empty value is allowed where an empty key
  // is not.
  RunCases({
      {"distinct keys", edge_data("{key: \"b\", value: \"\"}, {key: \"a\", value: \"x\"}"), nullptr},
      {"a key twice", edge_data("{key: \"a\", value: \"1\"}, {key: \"a\", value: \"2\"}"),
       "Project contains plugin data for 'a' twice"},
      {"empty key", edge_data("{key: \"\", value: \"1\"}"), "Project contains invalid plugin data"},
      {"key with byte C0", edge_data("{key: \"\\xC0\", value: \"1\"}"), "Project contains invalid plugin data"},
      {"repeat before a malformed entry",
       edge_data("{key: \"a\", value: \"\"}, {key: \"a\", value: \"\"}, {key: \"\", value: \"\"}"),
       "Project contains plugin data for 'a' twice"},
      {"malformed repeat", edge_data("{key: \"a\", value: \"\"}, {key: \"a\", value: \"\\xFF\"}"),
       "Project contains invalid plugin data"},
  });
}

// Calls the UTF-8 check directly on raw bytes, without a project buffer around them.
TEST(ProjectGeometryValidationTest, StrictUtf8) {
  struct Utf8Case {
    const char* name;
    // A std::string keeps its own length, so the case with an embedded NUL is three bytes long; a
    // plain C string would end after the first.
    std::string bytes;
    bool valid;
  };
  // The limits follow from the decoded values. F4 8F BF BF is U+10FFFF, the last code point, and
  // F4 90 80 80 would be U+110000. ED A0 80 is the surrogate U+D800. C0 AF would be U+002F, which
  // fits in one byte and so may not take two. The lead byte at the end tests that the check stops
  // at the given size instead of reading on for a continuation byte.
  const Utf8Case cases[] = {
      {"empty", "", true},
      {"embedded NUL", std::string("a\0b", 3), true},
      {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", true},
      {"highest code point", "\xF4\x8F\xBF\xBF", true},
      {"surrogate", "\xED\xA0\x80", false},
      {"overlong three bytes", "\xE0\x80\x80", false},
      {"overlong two bytes", "\xC0\xAF", false},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false},
      {"lead byte cut short at the end", "a\xC3", false},
      {"stray continuation byte", "\x80", false},
      {"lead byte F5", "\xF5\x80\x80\x80", false},
  };
  for (const Utf8Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The size is passed explicitly, so a zero byte counts as content and does not end the text.
    EXPECT_EQ(IsValidUtf8(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()), c.valid);
  }
}

}  // namespace
}  // namespace model::project
