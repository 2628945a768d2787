/*
 * Checks the built-in sample models from the outside in: the table with its ids, titles and hints,
 * then the leading bytes of each project, then the decoded models. The later tests decode a sample
 * through Open and walk its groups, component instances and faces with small helpers. They tie the
 * samples to what their hints promise, such as scene names and nested groups, and check that the
 * geometry forms closed solids.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "application/samples/SampleModels.h"
#include "model/ComponentDefinition.h"
#include "model/ComponentInstance.h"
#include "model/Edge.h"
#include "model/EdgeUse.h"
#include "model/Face.h"
#include "model/Group.h"
#include "model/Loop.h"
#include "model/Vertex.h"
#include "model/project/DecodeProject.h"

namespace application {
namespace {

TEST(SampleModelsTest, ListsTheBirdhouseThenTheBookshelf) {
  const std::span<const SampleModel> samples = GetSampleModels();
  ASSERT_EQ(samples.size(), 2u);
  EXPECT_EQ(samples[0].id, "birdhouse");
  EXPECT_EQ(samples[0].title, "Birdhouse");
  EXPECT_EQ(samples[1].id, "bookshelf");
  EXPECT_EQ(samples[1].title, "Bookshelf");
  // The same storage must come back on each call, because the lookup test compares addresses in
  // this table.
  EXPECT_EQ(GetSampleModels().data(), samples.data()) << "the table is built once";
}

// The tips lead only to what this build offers: its menus, not panels it lacks.
TEST(SampleModelsTest, TipsLeadToTheViewMenuAndNoPanels) {
  for (const SampleModel& sample : GetSampleModels()) {
    // The hint must contain the menu path and neither of the two words in the inner loop; the
    // search is case-sensitive.
    const std::string_view hint = sample.hint;
    EXPECT_NE(hint.find("View > Scenes"), std::string_view::npos) << sample.id;
    for (const std::string_view missing : {"panel", "Outliner"}) {
      EXPECT_EQ(hint.find(missing), std::string_view::npos) << sample.id << " names " << missing;
    }
  }
}

TEST(SampleModelsTest, FindsAnIdOnlyByItsExactBytes) {
  // The failing ids differ from real ones by case, by a trailing space or by being empty, so the
  // lookup may neither fold case nor trim.
  const struct {
    const char* id;
    std::optional<size_t> index;
  } cases[] = {{"birdhouse", 0},
               {"bookshelf", 1},
               {"Birdhouse", std::nullopt},
               {"", std::nullopt},
               {"birdhouse ", std::nullopt}};
  for (const auto& c : cases) {
    const SampleModel* found = FindSampleModel(c.id);
    if (c.index) {
      // Compares addresses, so the lookup has to return the table's own entry and not a copy.
      EXPECT_EQ(found, &GetSampleModels()[*c.index]) << c.id;
    } else {
      EXPECT_EQ(found, nullptr) << c.id;
    }
  }
}

TEST(SampleModelsTest, EachProjectIsASizePrefixedProjectFile) {
  for (const SampleModel& sample : GetSampleModels()) {
    const std::span<const uint8_t> bytes = sample.project;
    // Guards the reads below, which go up to byte 11.
    ASSERT_GT(bytes.size(), 12u) << sample.id;
    // Reads the prefix as little-endian: bytes 10 02 00 00 in hex give 16 + 512 = 528, which fits
    // a project of 532 bytes since the prefix doesn't count itself. The top byte is widened to
    // unsigned first, because shifting a promoted int by 24 could reach its sign bit.
    const uint32_t prefix = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t{bytes[3]} << 24;
    EXPECT_EQ(prefix, bytes.size() - 4) << sample.id;
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 12), "QRVL") << sample.id;
  }
}

// The id must be in the table, since the result of the lookup is dereferenced directly. Each
// sample must also bring a camera, which is checked here and then dropped with the rest of the
// decoded project.
model::Model Open(std::string_view id) {
  auto decoded = model::project::DecodeProject(FindSampleModel(id)->project);
  EXPECT_TRUE(decoded.has_value()) << id << ": " << (decoded ? "" : decoded.error());
  EXPECT_TRUE(decoded->camera.has_value());
  return std::move(decoded->model);
}

std::vector<std::string> SceneNames(const model::Model& model) {
  std::vector<std::string> names;
  for (const model::Scene& scene : model.GetScenes()) names.push_back(scene.name);
  return names;
}

// Looks only at the groups directly in the context and takes the first match. If there is none, it
// records a failure and returns the context itself, so nested calls can go on.
model::Entities GroupContents(const model::Entities& context, const std::string& name) {
  for (const model::Group& group : context.GetGroups()) {
    if (group.GetName() == name) return group.GetDefinition().GetEntities();
  }
  ADD_FAILURE() << "no group " << name;
  return context;
}

// The definitions of a context's instances, by name, and how many instances there are.
std::pair<std::set<std::string>, size_t> InstanceDefinitions(const model::Entities& context) {
  std::set<std::string> names;
  const std::vector<model::ComponentInstance> instances = context.GetInstances();
  for (const model::ComponentInstance& instance : instances) names.insert(instance.GetDefinition().GetName());
  return {names, instances.size()};
}

// The scenes and the outliner tree that the samples' hints send the user to.
TEST(SampleModelsTest, TheBirdhouseNestsTwelveRoofScrewsOfOneComponent) {
  const model::Model model = Open("birdhouse");
  EXPECT_EQ(SceneNames(model), (std::vector<std::string>{"Entrance", "Roof"}));
  // Reads from the inside out: House in the root, Roof in House, Screws in Roof.
  const model::Entities screws =
      GroupContents(GroupContents(GroupContents(model.GetRootEntities(), "House"), "Roof"), "Screws");
  EXPECT_EQ(InstanceDefinitions(screws), std::make_pair(std::set<std::string>{"Roof screw"}, size_t{12}));
}

TEST(SampleModelsTest, EveryShelfHoldsBooksOfTheOneBookComponent) {
  const model::Model model = Open("bookshelf");
  EXPECT_EQ(SceneNames(model), (std::vector<std::string>{"Books", "Side"}));
  // Two definitions could share the name "Book", so the ids are gathered across all three shelves
  // and must come down to one.
  std::set<uint64_t> book_definitions;
  for (const char* shelf : {"Shelf 1", "Shelf 2", "Shelf 3"}) {
    const model::Entities books = GroupContents(GroupContents(model.GetRootEntities(), shelf), "Books");
    const auto [names, count] = InstanceDefinitions(books);
    EXPECT_EQ(names, std::set<std::string>{"Book"}) << shelf;
    EXPECT_GT(count, 0u) << shelf;
    for (const model::ComponentInstance& instance : books.GetInstances()) {
      book_definitions.insert(instance.GetDefinition().GetId().GetValue());
    }
  }
  EXPECT_EQ(book_definitions.size(), 1u);
}

// Each part is a closed solid, its faces pointing out: every edge joins two faces running along it opposite ways,
// and the volume the faces enclose (cones from the origin over every loop) is positive.
TEST(SampleModelsTest, EveryPartIsAClosedSolidFacingOut) {
  for (const SampleModel& sample : GetSampleModels()) {
    const model::Model model = Open(sample.id);
    for (const model::ComponentDefinition& definition : model.GetDefinitions()) {
      const std::vector<model::Face> faces = definition.GetEntities().GetFaces();
      // A definition without faces encloses nothing, and its volume of 0 would fail the check
      // below.
      if (faces.empty()) continue;
      std::map<uint64_t, std::pair<int, int>> uses;  // edge id: uses, reversed uses
      double volume = 0;
      for (const model::Face& face : faces) {
        for (const model::Loop& loop : face.GetLoops()) {
          std::vector<cgmath::Point3<double>> corners;
          for (const model::EdgeUse& use : loop.GetEdgeUses()) {
            auto& [count, reversed] = uses[use.GetEdge().GetId().GetValue()];
            ++count;
            reversed += use.IsReversed() ? 1 : 0;
            corners.push_back(use.GetStart().GetPosition());
          }
          // Splits the loop into triangles that share corner 0, so four corners give two, and adds
          // the signed volume of each one's cone from the origin. For a unit cube with a corner at
          // the origin, the three faces away from it add 1/3 each and the other three add 0, which
          // makes 1. A loop that runs the other way subtracts.
          for (size_t i = 1; i + 1 < corners.size(); ++i) {
            volume += cgmath::Dot(cgmath::AsVector(corners[0]),
                                  cgmath::Cross(corners[i] - corners[0], corners[i + 1] - corners[0])) /
                      6;
          }
        }
      }
      for (const auto& [edge, counts] : uses) {
        // Two uses, one of them reversed. An open border would give one use, and two faces running
        // the same way would give 0 or 2 reversed.
        EXPECT_EQ(counts, std::make_pair(2, 1)) << sample.id << " " << definition.GetName() << " edge " << edge;
      }
      // Turning every face inside out would still pass the edge check, but it makes the volume
      // negative.
      EXPECT_GT(volume, 0) << sample.id << " " << definition.GetName();
    }
  }
}

}  // namespace
}  // namespace application
