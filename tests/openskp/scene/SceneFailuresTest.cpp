// What ends both builds: a definition inside itself, a tree too large, nesting too deep, meshes too large, a face
// naming a vertex the geometry lacks.
#include <gtest/gtest.h>

#include "SceneFixtures.h"
#include "scene/detail/SceneBuilds.h"

namespace openskp {
namespace {

using scenetest::AddDefinition;
using scenetest::AddFace;
using scenetest::Placement;
using scenetest::Rectangle;

// Runs both builders on copies of the parse, expecting the same parse error from each.
void ExpectBothFail(const RawParsed& parsed, const std::string& what, const SceneLimits& limits = {}) {
  const auto check = [&](auto build, const char* builder) {
    try {
      build(RawParsed(parsed));
      ADD_FAILURE() << builder << " did not fail";
    } catch (const SkpParseError& error) {
      EXPECT_EQ(std::string(error.what()), what) << builder;
      EXPECT_EQ(error.stage, ParseStage::build_scene) << builder;
    }
  };
  check([&](RawParsed&& p) { build_scene_limited(std::move(p), {}, limits); }, "flat");
  check([&](RawParsed&& p) { build_instanced_scene_limited(std::move(p), {}, limits); }, "instanced");
}

void ExpectBothBuild(const RawParsed& parsed) {
  EXPECT_NO_THROW(build_scene_raw(RawParsed(parsed), {}));
  EXPECT_NO_THROW(build_instanced_scene_raw(RawParsed(parsed), {}));
}

TEST(SceneFailures, DefinitionsInsideThemselves) {
  RawParsed direct;
  AddDefinition(direct, 7, "Loop").contents.instances.push_back(Placement(7));
  direct.root.contents.instances.push_back(Placement(7));
  ExpectBothFail(direct, "Recursive component definition | stage=build_scene | definitionId=7");

  RawParsed through_another;
  AddDefinition(through_another, 1, "A").contents.instances.push_back(Placement(2));
  AddDefinition(through_another, 2, "B").contents.instances.push_back(Placement(1));
  through_another.root.contents.instances.push_back(Placement(1));
  ExpectBothFail(through_another, "Recursive component definition | stage=build_scene | definitionId=1");

  RawParsed reused;
  AddFace(AddDefinition(reused, 1, "Leaf").contents, {Rectangle(0, 0, 1, 1)});
  auto& pair = AddDefinition(reused, 2, "Pair");
  pair.contents.instances = {Placement(1), Placement(1)};
  AddDefinition(reused, 3, "Holder").contents.instances.push_back(Placement(2));
  reused.root.contents.instances = {Placement(1), Placement(1), Placement(2), Placement(3)};
  ExpectBothBuild(reused);
}

// Forty levels, each placing the next twice: a small parse asking for 2^40 occurrences.
TEST(SceneFailures, DoublingTreeIsRefusedBeforeItsNodes) {
  RawParsed parsed;
  AddFace(AddDefinition(parsed, 40, "Leaf").contents, {Rectangle(0, 0, 1, 1)});
  for (int64_t level = 0; level < 40; ++level) {
    AddDefinition(parsed, level, "Level").contents.instances = {Placement(level + 1), Placement(level + 1)};
  }
  parsed.root.contents.instances.push_back(Placement(0));
  ExpectBothFail(parsed, "Scene has more than 5,000,000 nodes | stage=build_scene");
  // The walk counts too, for the trees the count up front leaves to it: those with a definition inside itself, here
  // placed after the doubling tree, so that the walk meets the limit first.
  AddDefinition(parsed, 99, "Loop").contents.instances.push_back(Placement(99));
  parsed.root.contents.instances.push_back(Placement(99));
  ExpectBothFail(parsed, "Scene has more than 1,000 nodes | stage=build_scene", {.max_nodes = 1000});
}

// A hundred thousand definitions, each placing the next: one level of recursion each.
TEST(SceneFailures, DeepChainIsRefused) {
  RawParsed parsed;
  constexpr int64_t kLength = 100'000;
  for (int64_t level = 0; level < kLength; ++level) {
    AddDefinition(parsed, level, "Link").contents.instances.push_back(Placement(level + 1));
  }
  parsed.root.contents.instances.push_back(Placement(0));
  ExpectBothFail(parsed, "Instances nest deeper than 256 levels | stage=build_scene");
  // 256 nested definitions still build.
  RawParsed allowed;
  for (int64_t level = 0; level < 256; ++level) {
    AddDefinition(allowed, level, "Link").contents.instances.push_back(Placement(level + 1 < 256 ? level + 1 : -1));
  }
  allowed.root.contents.instances.push_back(Placement(0));
  ExpectBothBuild(allowed);
}

TEST(SceneFailures, MeshesPastTheLimit) {
  RawParsed parsed;
  std::vector<Vec3> circle;
  for (int i = 0; i < 1000; ++i) circle.push_back({std::cos(i * 0.00628), std::sin(i * 0.00628), 0.0});
  AddFace(AddDefinition(parsed, 1, "Disc").contents, {circle});
  for (int i = 0; i < 40; ++i) parsed.root.contents.instances.push_back(Placement(1, scenetest::Translation(i, 0, 0)));
  // 1,000 vertices and 998 triangles make 43,976 bytes: the instanced scene holds one, the flat one forty.
  EXPECT_NO_THROW(build_instanced_scene_limited(RawParsed(parsed), {}, {.max_mesh_bytes = 1 << 20}));
  try {
    build_scene_limited(RawParsed(parsed), {}, {.max_mesh_bytes = 1 << 20});
    ADD_FAILURE() << "the flat scene did not fail";
  } catch (const SkpParseError& error) {
    EXPECT_STREQ(error.what(), "Scene meshes exceed 1 MiB | stage=build_scene");
  }
  ExpectBothFail(parsed, "Scene meshes exceed 40000 bytes | stage=build_scene", {.max_mesh_bytes = 40'000});
}

TEST(SceneFailures, MissingVertex) {
  RawParsed parsed;
  AddFace(parsed.root.contents, {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}});
  parsed.root.contents.vertices.erase(parsed.root.contents.vertices.begin());
  try {
    build_scene_raw(RawParsed(parsed), {});
    ADD_FAILURE();
  } catch (const std::out_of_range& error) {
    EXPECT_STREQ(error.what(), "invalid map<K, T> key");
  }
  EXPECT_THROW(build_instanced_scene_raw(RawParsed(parsed), {}), std::out_of_range);
}

}  // namespace
}  // namespace openskp
