// Every SKP file that opens gives a model the project file can hold: short edges merged away, names repaired to
// UTF-8, nesting beyond a project's depth and placements making more copies than the limit refused at open.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "model/ComponentDefinition.h"
#include "model/Edge.h"
#include "model/ExpandedElements.h"
#include "model/Material.h"
#include "model/ValueChecks.h"
#include "model/project/DecodeProject.h"
#include "model/project/EncodeProject.h"
#include "openskp/ImportSkpFile.h"
#include "writer/Hostile.h"
#include "writer/LegacyWriter.h"
#include "writer/Pieces.h"
#include "writer/PlacedPatches.h"

namespace openskp {
namespace {

using skpwriter::Bytes;

class SkpSavableImport : public testing::Test {
 protected:
  void SetUp() override {
    folder_ =
        std::filesystem::temp_directory_path() / ("skp_savable_" + std::to_string(reinterpret_cast<uintptr_t>(this)));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::filesystem::path Write(std::string_view name, const Bytes& bytes) {
    const std::filesystem::path path = folder_ / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  std::filesystem::path folder_;
};

// An edge with its own two vertices, numbered above the square's records.
Bytes LooseEdge(const skpwriter::Corner& start, const skpwriter::Corner& end) {
  return skpwriter::Concat(
      {skpwriter::Vertex(1000, start), skpwriter::Vertex(1001, end), skpwriter::Edge(1002, 1000, 1001)});
}

TEST_F(SkpSavableImport, TrappedFilesOpenAndSave) {
  struct Case {
    const char* name;
    Bytes file;
  };
  const Bytes same_vertex = skpwriter::Concat({skpwriter::Vertex(1000, {0, 0, 0}), skpwriter::Edge(1002, 1000, 1000)});
  const Case cases[] = {
      {"tiny edge", skpwriter::FileAround(skpwriter::SquareWith(LooseEdge({0, 0, 0}, {1e-200, 0, 0})))},
      {"edge naming one vertex twice", skpwriter::FileAround(skpwriter::SquareWith(same_vertex))},
      {"material name", skpwriter::FileAround(skpwriter::SquareWith({}, "Brick\xFF"), "Brick\xFF")},
      {"layer name", skpwriter::FileAround(skpwriter::SquareWith({}, "Brick", "Walls\xC3"))},
      {"scene name",
       skpwriter::FileAround(skpwriter::SquareWith(
           {}, "Brick", "Walls",
           skpwriter::Scenes(7, skpwriter::Scene("Front\x80", 7, {5, -40, 20}, {5, 5, 0}, Bytes{1, 2, 0}))))},
      {"256 levels", skpwriter::DefinitionChainFile(256)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto imported = ImportSkpFile(Write("model.skp", c.file));
    ASSERT_TRUE(imported) << imported.error().message;
    const auto saved = model::project::EncodeProject(imported->model, std::nullopt);
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_TRUE(model::project::DecodeProject(*saved));
  }
}

TEST_F(SkpSavableImport, NestingDeeperThanAModelHoldsIsRefusedAtOpen) {
  for (const uint32_t depth : {257u, 10'000u}) {
    SCOPED_TRACE(depth);
    const std::filesystem::path path = Write("deep.skp", skpwriter::DefinitionChainFile(depth));
    const auto imported = ImportSkpFile(path);
    ASSERT_FALSE(imported);
    EXPECT_EQ(imported.error(),
              (interchange::ImportError{
                  5, "failed to open '" + path.string() +
                         "': components are nested more than 256 levels deep, more than Quarvel supports"}));
  }
}

// A site 150 km out is refused with the range named and what lies beyond it, not the record's number: its faces,
// and a component placed there. Just inside the range it opens. Imported as a component, either site is moved by a
// whole offset into the range (from the square at the origin to the site, 150 km wide, fits), the warning naming it.
TEST_F(SkpSavableImport, ASiteBeyondTheRangeIsRefusedInTheUsersWords) {
  constexpr double kInchesPerMetre = 1 / 0.0254;
  const auto square_at = [](double x) {
    skpwriter::Ids ids;
    for (int i = 0; i < 200; ++i) ids.Next();
    return skpwriter::Quad(ids, {{{x, 0, 0}, {x + 10, 0, 0}, {x + 10, 10, 0}, {x, 10, 0}}}, 10, 2);
  };
  const auto placed_at = [](double x) {
    skpwriter::Ids ids;
    for (int i = 0; i < 300; ++i) ids.Next();
    const Bytes definition = skpwriter::Definition(1u << 20, "Shed", 0, {});
    return std::pair{definition, skpwriter::Instance(ids, "", 1u << 20, skpwriter::Placement(x, 0, 0))};
  };
  const std::string range = " must lie within " + model::CoordinateRangeText();
  struct Case {
    const char* name;
    Bytes file;
    std::optional<std::string> refusal;  // none: it opens
    std::optional<std::string> moved;    // the offset imported as a component; none: it stays
  };
  const auto with_definition = [](const std::pair<Bytes, Bytes>& parts) {
    return skpwriter::FileAround(skpwriter::Concat(
        {skpwriter::Container("F901", {skpwriter::Container("7017", {skpwriter::Container("7117", {parts.first})})}),
         skpwriter::SquareWith(parts.second)}));
  };
  const Case cases[] = {
      {"faces 150 km out", skpwriter::FileAround(skpwriter::SquareWith(square_at(150'000 * kInchesPerMetre))),
       "vertex positions" + range, "(-75000 m, 0 m, 0 m)"},
      {"faces just inside", skpwriter::FileAround(skpwriter::SquareWith(square_at(99'990 * kInchesPerMetre))),
       std::nullopt, std::nullopt},
      {"a component placed 150 km out", with_definition(placed_at(150'000 * kInchesPerMetre)),
       "component placement" + range, "(-75000 m, 0 m, 0 m)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path path = Write("site.skp", c.file);
    const auto component = ImportSkpAsComponent(path);
    ASSERT_TRUE(component) << component.error().message;
    const auto moved = std::ranges::find(component->warnings, 6, &interchange::ImportWarning::kind);
    ASSERT_EQ(moved != component->warnings.end(), c.moved.has_value());
    if (c.moved) {
      EXPECT_EQ(moved->message,
                "The contents lay beyond " + model::CoordinateRangeText() + " and were moved by " + *c.moved + ".");
    }
    const auto imported = ImportSkpFile(path);
    if (!c.refusal) {
      ASSERT_TRUE(imported) << imported.error().message;
      continue;
    }
    ASSERT_FALSE(imported);
    EXPECT_EQ(imported.error().message, "failed to open '" + path.string() + "': " + *c.refusal);
    EXPECT_EQ(imported.error().message.find("entity"), std::string::npos);
  }
}

// A refusal that the built model's validator gives by a record's number, or that names a material by its id, also
// says what the element is and where it sits.
TEST_F(SkpSavableImport, ARefusalNamesTheElementBesideTheValidatorsText) {
  constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
  const auto square = [](double x) {
    skpwriter::Ids ids;
    for (int i = 0; i < 200; ++i) ids.Next();
    return skpwriter::Quad(ids, {{{x, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}}, 10, 2);
  };
  const auto in_shed = [](const Bytes& contents, const Bytes& root) {
    return skpwriter::FileAround(skpwriter::Concat(
        {skpwriter::Container(
             "F901", {skpwriter::Container(
                         "7017", {skpwriter::Container("7117",
                                                       {
                                                           skpwriter::Definition(1u << 20, "Shed", 0, contents),
                                                       })})}),
         skpwriter::SquareWith(root)}));
  };
  skpwriter::Ids ids;
  for (int i = 0; i < 300; ++i) ids.Next();
  const Bytes shed = skpwriter::Instance(ids, "", 1u << 20, skpwriter::Placement(0, 0, 0));
  const Bytes painted_shed = skpwriter::Instance(ids, "", 1u << 20, skpwriter::Placement(0, 0, 0), 65280);
  struct Case {
    const char* name;
    Bytes file;
    std::string refusal;  // a pattern
  };
  const Case cases[] = {
      {"a corner not a number at the top level", skpwriter::FileAround(skpwriter::SquareWith(square(kNan))),
       R"(a vertex at the model's top level is damaged \(entity \d+ has a non-finite position\))"},
      {"a corner not a number in a component", in_shed(square(kNan), shed),
       R"(a vertex in component 'Shed' is damaged \(entity \d+ has a non-finite position\))"},
      {"a placement painted with a missing material", in_shed(square(0), painted_shed),
       R"(at the model's top level: a placement uses a material the file doesn't hold \(component instance )"
       R"(references missing material 65280\))"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path path = Write("refused.skp", c.file);
    const auto imported = ImportSkpFile(path);
    ASSERT_FALSE(imported);
    const std::string prefix = "failed to open '" + path.string() + "': ";
    ASSERT_TRUE(imported.error().message.starts_with(prefix)) << imported.error().message;
    EXPECT_TRUE(std::regex_match(imported.error().message.substr(prefix.size()), std::regex(c.refusal)))
        << imported.error().message;
  }
}

// Imported as a component, contents wider than the range are refused as too wide to move, not as failing to open;
// just narrower, they are moved.
TEST_F(SkpSavableImport, ASiteTooWideToMoveIsRefusedAsSuch) {
  constexpr double kInchesPerMetre = 1 / 0.0254;
  // The square at the origin and one `metres` out along x (10 inches wide each).
  const auto site = [](double metres) {
    skpwriter::Ids ids;
    for (int i = 0; i < 200; ++i) ids.Next();
    const double x = metres * kInchesPerMetre - 10;
    return skpwriter::FileAround(
        skpwriter::SquareWith(skpwriter::Quad(ids, {{{x, 0, 0}, {x + 10, 0, 0}, {x + 10, 10, 0}, {x, 10, 0}}}, 10, 2)));
  };
  const std::string too_wide = " km wide along x, too wide to be moved into " + model::CoordinateRangeText();
  struct Case {
    const char* name;
    double metres;
    std::optional<std::string> refusal;  // none: it is moved
  };
  const Case cases[] = {
      {"199.9 km", 199'900, std::nullopt},
      {"200.1 km", 200'100, "its contents are 200" + too_wide},
      {"201 km", 201'000, "its contents are 201" + too_wide},
      {"300 km", 300'000, "its contents are 300" + too_wide},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path path = Write("site.skp", site(c.metres));
    const auto component = ImportSkpAsComponent(path);
    if (!c.refusal) {
      ASSERT_TRUE(component) << component.error().message;
      EXPECT_NE(std::ranges::find(component->warnings, 6, &interchange::ImportWarning::kind),
                component->warnings.end());
      continue;
    }
    ASSERT_FALSE(component);
    EXPECT_EQ(component.error(),
              (interchange::ImportError{1, "failed to open '" + path.string() + "': " + *c.refusal}));
  }
}

// Both layouts of a chain of definitions each placing the next: the copies the chain makes are counted before the
// model is built, at the limit and beyond it.
TEST_F(SkpSavableImport, PlacementsPastTheLimitAreRefusedAtOpen) {
  std::vector<uint32_t> fan_out_40(40, 2), fan_out_20(20, 2), fan_out_19(19, 2);
  fan_out_40[0] = fan_out_20[0] = fan_out_19[0] = 1;
  // 1000 placements of a definition placing `inner` copies make 1000 * (1 + inner).
  const auto inner = static_cast<uint32_t>(model::kMaxPlacedCopies / 1000 - 1);
  // The refusal counts the copies, up to where it stops counting.
  const std::string far_past = "at least " + std::to_string(model::kCountedCopiesCap);
  struct Case {
    const char* name;
    std::vector<uint32_t> copies;
    std::optional<std::string> refused;  // the count the refusal gives
  };
  const Case cases[] = {
      {"40 levels placing the next twice", fan_out_40, "1099511627775"},
      {"20 levels: 1048575 copies", fan_out_20, "1048575"},
      {"19 levels: 524287 copies", fan_out_19, std::nullopt},
      {"1000 times 1 + inner: the limit", {1000, inner}, std::nullopt},
      {"one more above the limit", {1, 1000, inner}, "1000001"},
      {"7 levels placing the next 1000 times", std::vector<uint32_t>(7, 1000), far_past},
  };
  for (const bool legacy : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (legacy ? ", older layout" : ""));
      const std::filesystem::path path = Write("fan.skp", legacy ? skpwriter::legacy::LegacyPlacementChainFile(c.copies)
                                                                 : skpwriter::PlacementChainFile(c.copies));
      const auto imported = ImportSkpFile(path);
      if (c.refused) {
        ASSERT_FALSE(imported);
        EXPECT_EQ(imported.error(),
                  (interchange::ImportError{1, "failed to open '" + path.string() + "': its components are placed " +
                                                   *c.refused + " times through their nesting, more than the " +
                                                   std::to_string(model::kMaxPlacedCopies) + " Quarvel opens"}));
        continue;
      }
      ASSERT_TRUE(imported) << imported.error().message;
      EXPECT_EQ(imported->model.GetDefinitions().size(), c.copies.size());
      EXPECT_TRUE(model::project::EncodeProject(imported->model, std::nullopt));
    }
  }
}

// Files full of components, whose contents times their placements once passed the limit: each definition is read
// once and placed as often as the file says, and the model saves and reopens.
TEST_F(SkpSavableImport, ComponentHeavyFilesOpenAndSave) {
  struct Case {
    const char* name;
    skpwriter::PlacedPatches file;
  };
  const Case cases[] = {
      {"hall: 300 chairs of 5000 faces", {{300}, 50, 100}},
      {"site: 2000 trees of 1000 faces", {{2000}, 25, 40}},
      {"facade: 10000 windows of 120 faces", {{10'000}, 10, 12}},
      {"nested: 100 groups of 100 parts of 200 faces", {{100, 100}, 10, 20}},
      {"wall: 60000 bricks", {{60'000}, 2, 3}},
  };
  for (const bool legacy : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (legacy ? ", older layout" : ""));
      const auto imported =
          ImportSkpFile(Write("placed.skp", legacy ? skpwriter::legacy::LegacyPlacedPatchesFile(c.file)
                                                   : skpwriter::PlacedPatchesFile(c.file)));
      ASSERT_TRUE(imported) << imported.error().message;
      const std::vector<model::ComponentDefinition> definitions = imported->model.GetDefinitions();
      ASSERT_EQ(definitions.size(), c.file.copies.size());
      EXPECT_EQ(imported->model.GetRootEntities().GetElements().size(), c.file.copies.front());
      const auto saved = model::project::EncodeProject(imported->model, std::nullopt);
      ASSERT_TRUE(saved) << saved.error();
      const auto reopened = model::project::DecodeProject(*saved);
      ASSERT_TRUE(reopened);
      EXPECT_EQ(reopened->model.GetDefinitions().size(), c.file.copies.size());
    }
  }
}

}  // namespace
}  // namespace openskp
