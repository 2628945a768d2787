// The model validator and the project writer refuse the same edges and texts: whatever Build passes, the writer
// saves and the reader opens again; an edge or a text the writer would refuse, Build refuses first.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "model/ComponentDefinition.h"
#include "model/ModelBuilder.h"
#include "model/ValueChecks.h"
#include "model/project/DecodeProject.h"
#include "model/project/EncodeProject.h"

namespace model::test {
namespace {

// Fills a fresh ModelBuilder for each row of a table and checks whether Build accepts it. A
// refused row ends there; an accepted one goes on through EncodeProject and DecodeProject, and
// both must succeed. The reopened model is tested for success alone, not compared with the first.
// Triangle and Chain build the shapes that need several linked records.
constexpr Color kGrey{0.5f, 0.5f, 0.5f, 1.0f};
const cgmath::Affine3<double> kIdentity;

// A triangle face in the root whose third corner is given.
void Triangle(ModelBuilder& builder, const cgmath::Point3<double>& third) {
  const Entities root = builder.RootEntities();
  const Vertex a = builder.AddVertex(root, {0, 0, 0});
  const Vertex b = builder.AddVertex(root, {1, 0, 0});
  const Vertex c = builder.AddVertex(root, third);
  std::vector<EdgeUse> uses;
  // The pairs run a to b, b to c, c to a, so each edge starts where the last one ended and the
  // loop closes on its first vertex.
  for (const auto& [from, to] : {std::pair{a, b}, std::pair{b, c}, std::pair{c, a}}) {
    uses.push_back(builder.AddEdgeUse(root, builder.AddEdge(root, from, to, std::nullopt, false, false, false), false));
  }
  const Loop loop = builder.AddLoop(root, uses);
  builder.AddFace(root, std::span(&loop, 1), std::nullopt, false, std::nullopt);
}

// A chain of `depth` definitions, each placing the next, the first placed in the root.
void Chain(ModelBuilder& builder, uint64_t depth) {
  // The definitions are all made before any is placed, so that the second loop can name
  // definitions[i + 1].
  std::vector<ComponentDefinition> definitions;
  for (uint64_t i = 0; i < depth; ++i) definitions.push_back(builder.AddComponentDefinition("Level"));
  // Needs a depth of at least 1, since front() of an empty vector is undefined.
  builder.AddComponentInstance(builder.RootEntities(), "", definitions.front(), kIdentity, std::nullopt, false);
  // Depth 3 gives two placings here, 1 inside 0 and 2 inside 1, which with the one in the root
  // makes three nested levels.
  for (uint64_t i = 0; i + 1 < depth; ++i) {
    builder.AddComponentInstance(definitions[i].GetEntities(), "", definitions[i + 1], kIdentity, std::nullopt, false);
  }
}

TEST(ValidatorWriterAgreement, WhatBuildPassesSavesAndReopens) {
  struct Case {
    const char* name;
    std::function<void(ModelBuilder&)> make;
    bool valid;
  };
  const Case cases[] = {
      {"edge a tolerance long",
       [](ModelBuilder& b) {
         const Entities root = b.RootEntities();
         b.AddEdge(root, b.AddVertex(root, {0, 0, 0}), b.AddVertex(root, {2e-9, 0, 0}), std::nullopt, false, false,
                   false);
       },
       true},
      {"edge of 1e-200",
       [](ModelBuilder& b) {
         const Entities root = b.RootEntities();
         // The ends differ as doubles, but the square of 1e-200 underflows to zero.
         b.AddEdge(root, b.AddVertex(root, {0, 0, 0}), b.AddVertex(root, {1e-200, 0, 0}), std::nullopt, false, false,
                   false);
       },
       false},
      {"face",
       [](ModelBuilder& b) {
         Triangle(b, {0, 1, 0});
       },
       true},
      {"material named in UTF-8", [](ModelBuilder& b) { b.AddMaterial("Brique \xC3\xA9", kGrey); }, true},
      {"material name ending in 0xFF", [](ModelBuilder& b) { b.AddMaterial("Brick\xFF", kGrey); }, false},
      {"layer name with a lone continuation byte", [](ModelBuilder& b) { b.AddLayer("L\x80", kGrey, true); }, false},
      {"definition name cut inside a sequence", [](ModelBuilder& b) { b.AddComponentDefinition("D\xC3"); }, false},
      {"instance name not UTF-8",
       [](ModelBuilder& b) {
         // The byte 0xFE occurs nowhere in UTF-8, so no neighbouring byte could complete it.
         b.AddComponentInstance(b.RootEntities(), "\xFE", b.AddComponentDefinition("D"), kIdentity, std::nullopt,
                                false);
       },
       false},
      {"text not UTF-8",
       [](ModelBuilder& b) {
         b.AddText(b.RootEntities(), "\xFF", {0, 0, 0}, {0, 0, 0}, std::nullopt, false, TextStyle{});
       },
       false},
      {"scene name not UTF-8",
       [](ModelBuilder& b) {
         Scene scene{
             .name = "S\xFF",
             .camera = {
                 .eye = {0, -5, 0}, .target = {0, 0, 0}, .up = {0, 0, 1}, .perspective = true, .field_of_view = 35}};
         // The setter is expected to take the scene, so the bad name is left for Build to refuse.
         // A failed ASSERT here leaves the lambda, not the test.
         ASSERT_TRUE(b.SetScenes({scene}));
       },
       false},
      {"nesting at the limit", [](ModelBuilder& b) { Chain(b, kMaxComponentNesting); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModelBuilder builder;
    c.make(builder);
    auto model = builder.Build();
    // A wrong verdict ends the whole test, so the rows after it do not run.
    ASSERT_EQ(model.has_value(), c.valid) << (model ? "built" : model.error().message);
    if (!model) continue;
    const auto saved = project::EncodeProject(*model, std::nullopt);
    ASSERT_TRUE(saved) << saved.error();
    // Dereferencing is sound because the ASSERT above has already returned on failure.
    const auto reopened = project::DecodeProject(*saved);
    EXPECT_TRUE(reopened) << reopened.error();
  }
}

}  // namespace
}  // namespace model::test
