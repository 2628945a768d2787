// 3D text: the stored settings, the names of new definitions, the lettering built from the default face (faces,
// counters, solids, softening, direction), rebuilding a definition, and the preview outline.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "application/text3d/Text3d.h"
#include "foundation/fonts/FontResolution.h"
#include "model/ComponentInstance.h"
#include "model/Edge.h"
#include "model/Face.h"
#include "model/Model.h"
#include "model/ModelBuilder.h"
#include "model/ModelOperation.h"
#include "model/Solids.h"
#include "model/Text.h"
#include "model/Vertex.h"
#include "model/project/DecodeProject.h"
#include "model/project/EncodeProject.h"

namespace application {
namespace {

using P3 = cgmath::Point3<double>;

// Errors are compared whole, so a refusal with the right message but another kind than kFailed
// does not match.
document::DocumentError Failure(std::string message) {
  return {document::DocumentError::kFailed, std::move(message)};
}

// The height is fixed at 1, the height at which the tests also build the polygons they compare
// with, so areas and point counts match without scaling.
Text3dParameters Flat(std::string text, double depth = 0) {
  return {.text = std::move(text), .height = 1, .depth = depth, .upright = false, .font = ""};
}

// value() throws when the build failed, so a broken set-up ends the test here instead of handing
// on a missing model.
model::Model EmptyModel() {
  model::ModelBuilder builder;
  return std::move(builder.Build().value());
}

// The definitions have no contents and no instances, as the tests that use them need just their
// names and somewhere to store data.
model::Model ModelWithDefinitions(const std::vector<std::string>& names) {
  model::ModelBuilder builder;
  for (const std::string& name : names) builder.AddComponentDefinition(name);
  return std::move(builder.Build().value());
}

// A fresh model holding what a build of `parameters` pastes.
class Pasted {
 public:
  // Build3dText only reads the model, so the lettering has to be pasted in an operation of its
  // own. ASSERT macros can't be used in a constructor: a failed build is recorded with EXPECT and
  // leaves the model empty, and the test goes on with no faces.
  explicit Pasted(const Text3dParameters& parameters, bool as_component = false) : model_(EmptyModel()) {
    auto lettering = Build3dText(parameters, model_, as_component);
    EXPECT_TRUE(lettering.has_value()) << (lettering ? "" : lettering.error().message);
    if (!lettering) return;
    auto operation = model_.BeginOperation("Paste");
    EXPECT_TRUE(model_.GetRootEntities().PasteEntities(*operation, *lettering, {}).has_value());
    EXPECT_TRUE(operation->Commit().has_value());
  }

  model::Model& Model() { return model_; }
  // The root, or the contents of the one pasted instance.
  model::Entities Contents() const {
    // The choice goes by what the root holds and not by `as_component`, so after a failed build
    // this returns the empty root instead of calling front() on an empty list.
    const auto instances = model_.GetRootEntities().GetInstances();
    return instances.empty() ? model_.GetRootEntities() : instances.front().GetDefinition().GetEntities();
  }
  std::vector<model::Face> Faces() const { return Contents().GetFaces(); }

 private:
  model::Model model_;
};

// Sums the cross products of neighbouring points and halves them; the modulo joins the last point
// to the first. The unit square (0,0), (1,0), (1,1), (0,1) adds 0 + 1 + 1 + 0 = 2, which gives 1.
// Dropping the sign makes the result the same for either winding, so outer contours and holes both
// come out positive.
double Area(const fonts::Contour& contour) {
  double twice = 0;
  for (size_t i = 0; i < contour.size(); ++i) {
    const auto& a = contour[i];
    const auto& b = contour[(i + 1) % contour.size()];
    twice += a.x * b.y - b.x * a.y;
  }
  return std::abs(twice) / 2;
}

// Holes are subtracted because Area gives them as positive: a 3 by 3 outer square with a 1 by 1
// hole gives 9 - 1 = 8. An island inside a hole is a polygon of its own and is not added here.
double FilledArea(const fonts::TextPolygon& polygon) {
  double area = Area(polygon.outer);
  for (const fonts::Contour& hole : polygon.holes) area -= Area(hole);
  return area;
}

double FacesArea(const std::vector<model::Face>& faces) {
  double area = 0;
  for (const model::Face& face : faces) area += face.GetArea({});
  return area;
}

// One loop of a face is its outer boundary, so the rest are holes: a "B" with 3 loops counts 2.
// Sorting lets the counts be compared with those of the polygons without relying on both lists
// having the same order.
std::vector<size_t> SortedHoleCounts(const std::vector<model::Face>& faces) {
  std::vector<size_t> counts;
  for (const model::Face& face : faces) counts.push_back(face.GetLoops().size() - 1);
  std::ranges::sort(counts);
  return counts;
}

// A model with one definition named `name`, carrying `stored` as its 3D-text data when given.
class Text3dStoredTest : public testing::Test {
 protected:
  // Each call replaces the model held by the fixture, so a test finishes with one definition
  // before it asks for the next. The checks are EXPECTs because ASSERT macros need a function that
  // returns void.
  model::ComponentDefinition Definition(const std::string& name, std::optional<std::string> stored) {
    model::ModelBuilder builder;
    builder.AddComponentDefinition(name);
    auto built = builder.Build();
    EXPECT_TRUE(built.has_value());
    model_.emplace(std::move(*built));
    model::ComponentDefinition definition = model_->GetDefinitions().front();
    // Without `stored` no data is written at all. That differs from storing unreadable data: the
    // first leaves the name to decide whether the text is editable, the second rules it out.
    if (stored) {
      auto operation = model_->BeginOperation("Store");
      EXPECT_TRUE(definition.SetPluginData(*operation, kText3dDataKey, *stored).has_value());
      EXPECT_TRUE(operation->Commit().has_value());
    }
    return definition;
  }

 private:
  std::optional<model::Model> model_;
};

TEST_F(Text3dStoredTest, ReadsWholeValidSettingsOnly) {
  const std::string whole = R"({"depth":0.2,"font":"","height":1,"text":"Hi","upright":false,"version":1})";
  const auto read = ReadText3dParameters(Definition("Sign", whole));
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->text, "Hi");
  EXPECT_EQ(read->height, 1.0);
  EXPECT_EQ(read->depth, 0.2);
  EXPECT_FALSE(read->upright);

  // The first five differ from the whole settings in one respect each: version 2, height 0, a
  // negative depth, `upright` as a string, and no `font` key. The last two are a JSON array and no
  // JSON at all. One bad entry discards the whole, with no default put in its place.
  for (const std::string broken : {
           R"({"depth":0.2,"font":"","height":1,"text":"Hi","upright":false,"version":2})",
           R"({"depth":0.2,"font":"","height":0,"text":"Hi","upright":false,"version":1})",
           R"({"depth":-1,"font":"","height":1,"text":"Hi","upright":false,"version":1})",
           R"({"depth":0.2,"font":"","height":1,"text":"Hi","upright":"no","version":1})",
           R"({"depth":0.2,"height":1,"text":"Hi","upright":false,"version":1})",
           R"([1,2])",
           R"(not json)",
       }) {
    SCOPED_TRACE(broken);
    // This name alone would make the definition editable, so the second check shows that stored
    // data, even when unreadable, outranks the name.
    const model::ComponentDefinition definition = Definition("3D Text", broken);
    EXPECT_FALSE(ReadText3dParameters(definition).has_value());
    EXPECT_FALSE(IsEditable3dText(definition)) << "broken settings are not taken for older text";
  }
}

TEST_F(Text3dStoredTest, OlderTextIsKnownByItsName) {
  // With nothing stored the name decides: the plain name passes, and so does one followed by "
  // (2)" or "#1". "3D Texts" shows that starting with the same letters is not enough.
  for (const auto& [name, editable] : std::vector<std::pair<std::string, bool>>{
           {"3D Text", true}, {"3D Text (2)", true}, {"3D Text#1", true}, {"3D Texts", false}, {"Sign", false}}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(IsEditable3dText(Definition(name, std::nullopt)), editable);
  }
}

TEST(Text3dSettingsTest, TheStoredFormIsOneCompactLineThatReadsBack) {
  const Text3dParameters parameters{
      .text = "Zürich \"1\"\nline", .height = 0.125, .depth = 0.1, .upright = true, .font = "source-serif-4"};
  const std::string stored = WriteText3dParameters(parameters);
  // The exact string pins the stored form: keys in alphabetical order, no spaces between them, the
  // line break escaped so that all stays on one line, and "ü" written as itself.
  EXPECT_EQ(stored, R"({"depth":0.1,"font":"source-serif-4","height":0.125,"text":"Zürich \"1\"\nline","upright":true,)"
                    R"("version":1})");
  model::Model model = ModelWithDefinitions({"Sign"});
  const model::ComponentDefinition definition = model.GetDefinitions().front();
  // The settings are read back from a definition because ReadText3dParameters takes one and not a
  // string, so this also covers the plugin data under kText3dDataKey.
  auto operation = model.BeginOperation("Store");
  ASSERT_TRUE(definition.SetPluginData(*operation, kText3dDataKey, stored).has_value());
  ASSERT_TRUE(operation->Commit().has_value());
  EXPECT_EQ(ReadText3dParameters(definition), parameters);
  EXPECT_TRUE(IsEditable3dText(definition));

  // Text that is not UTF-8 is written, not thrown on.
  EXPECT_EQ(WriteText3dParameters(Flat("a\xff")), R"({"depth":0.0,"font":"","height":1.0,"text":"a�","upright":false,)"
                                                  R"("version":1})");
}

TEST(Text3dSettingsTest, NewDefinitionsTakeTheFirstFreeNumberFromTwo) {
  // The plain name comes first, then (2), (3) and so on, and the first gap wins: with "3D Text"
  // and "3D Text (3)" taken, the result is "3D Text (2)". Names are compared exactly, so the other
  // case and the trailing space in the last row leave the plain name free.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{}, "3D Text"},
      {{"3D Text (2)"}, "3D Text"},
      {{"3D Text", "3D Text (2)"}, "3D Text (3)"},
      {{"3D Text", "3D Text (3)"}, "3D Text (2)"},
      {{"3d text", "3D Text "}, "3D Text"},
  };
  for (const auto& [names, expected] : cases) {
    EXPECT_EQ(Unique3dTextName(ModelWithDefinitions(names)), expected) << testing::PrintToString(names);
  }
}

TEST(Text3dBuildTest, RefusedSettingsAndTextsSayWhy) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  const std::string height = "3D text needs a height greater than zero";
  const std::string depth = "3D text needs a depth of zero or more";
  struct Case {
    Text3dParameters parameters;
    std::string message;
  };
  // Height is checked before depth: the first and third rows break both and get the height
  // message. Infinity and NaN are refused like zero, and a text of spaces and line breaks is
  // refused like one with no characters.
  const std::vector<Case> cases = {
      {{.text = "A", .height = 0, .depth = -1}, height},
      {{.text = "A", .height = -1, .depth = 0.1}, height},
      {{.text = "A", .height = infinity, .depth = -1}, height},
      {{.text = "A", .height = nan, .depth = 0.1}, height},
      {{.text = "A", .height = 1, .depth = -0.1}, depth},
      {{.text = "A", .height = 1, .depth = nan}, depth},
      {{.text = "  \n \r\n", .height = 1, .depth = 0.1}, "3D text needs at least one visible character"},
      {{.text = "", .height = 1, .depth = 0.1}, "3D text needs at least one visible character"},
      {{.text = "A", .height = 1, .depth = 0.1, .font = "system/Nonexistent/Regular"},
       "The font Nonexistent Regular isn't installed on this computer. Choose another font to edit the text."},
  };
  const model::Model document = EmptyModel();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameters.text + " " + std::to_string(c.parameters.height));
    const auto built = Build3dText(c.parameters, document, true);
    ASSERT_FALSE(built.has_value());
    EXPECT_EQ(built.error(), Failure(c.message));
  }
  // None of the rows above ends in a model error, so the function that turns one into a document
  // error, by putting a fixed opening before its message, is called directly.
  EXPECT_EQ(Text3dBuildError({model::ModelError::kGeometry, "edge too short"}),
            Failure("Could not build 3D text: edge too short"));
}

// Each united glyph polygon becomes one face with its holes open, islands in counters included, and the faces cover
// exactly the polygons' filled area.
TEST(Text3dBuildTest, FlatTextGivesOneFacePerPolygonWithItsCountersOpen) {
  for (const std::string text : {"o", "B", "8", "\u00a9", "oB8", "Quarvel g\u00e9ode %"}) {
    SCOPED_TRACE(text);
    // The expected values are taken from the polygons of the same text at the same height, so the
    // test does not depend on figures measured from one typeface.
    const auto polygons = fonts::BuildTextPolygonsForFont(text, 1, 0.0025, "");
    ASSERT_TRUE(polygons.has_value());
    double area = 0;
    std::vector<size_t> holes;
    for (const fonts::TextPolygon& polygon : *polygons) {
      area += FilledArea(polygon);
      holes.push_back(polygon.holes.size());
    }
    std::ranges::sort(holes);
    // Negative zero has to count as zero: it must neither be refused as a negative depth nor grow
    // walls.
    Pasted pasted(Flat(text, -0.0));
    const std::vector<model::Face> faces = pasted.Faces();
    EXPECT_EQ(SortedHoleCounts(faces), holes);
    // The allowed error is 1e-9 up to an area of 1 and grows with the area beyond that, as longer
    // texts add up more rounding.
    EXPECT_NEAR(FacesArea(faces), area, 1e-9 * std::max(1.0, area));
    for (const model::Face& face : faces) EXPECT_NEAR(face.GetBounds()->max.z, 0, 1e-12);
  }
  // o, B and 8 left to right.
  Pasted pasted(Flat("oB8"));
  std::vector<model::Face> faces = pasted.Faces();
  ASSERT_EQ(faces.size(), 3u);
  // Sorting by left edge pairs each face with its letter without relying on the order of GetFaces.
  // The "o" has its outline and one counter, 2 loops; "B" and "8" have two counters each, 3 loops.
  std::ranges::sort(faces, {}, [](const model::Face& face) { return face.GetBounds()->min.x; });
  EXPECT_EQ(faces[0].GetLoops().size(), 2u);
  EXPECT_EQ(faces[1].GetLoops().size(), 3u);
  EXPECT_EQ(faces[2].GetLoops().size(), 3u);
}

TEST(Text3dBuildTest, DepthGivesClosedSolidsOfTheFaceAreaTimesTheDepth) {
  // A straight extrusion holds its base area times its depth, so the flat lettering of the same
  // text gives the expected volume for both directions.
  const double flat_area = FacesArea(Pasted(Flat("oB8")).Faces());
  for (const bool upright : {false, true}) {
    SCOPED_TRACE(upright);
    Text3dParameters parameters = Flat("oB8", 0.1);
    parameters.upright = upright;
    Pasted pasted(parameters, true);
    const model::Entities contents = pasted.Contents();
    ASSERT_TRUE(model::IsClosedSolid(contents));
    const std::optional<double> volume = model::SolidVolume(contents, {});
    ASSERT_TRUE(volume.has_value());
    EXPECT_NEAR(*volume, flat_area * 0.1, 1e-6 * flat_area * 0.1);
    // Lying flat the letters grow along +Z; standing they grow along +Y and rise along Z.
    const cgmath::BBox3<double> bounds = contents.GetBounds().value();
    const double low = upright ? bounds.min.y : bounds.min.z;
    const double high = upright ? bounds.max.y : bounds.max.z;
    EXPECT_NEAR(low, 0, 1e-12);
    EXPECT_NEAR(high, 0.1, 1e-12);
    // This is the direction in which the letters rise. If the two axes were swapped, it would hold
    // just the depth of 0.1 and stay below 0.4.
    EXPECT_GT(upright ? bounds.max.z : bounds.max.y, 0.4);
  }
}

TEST(Text3dBuildTest, CurvedWallsAreSoftAndStraightCornersHard) {
  // Gathers the soft edges and checks on the way that each edge is either both soft and smooth or
  // neither.
  const auto soft_edges = [](const model::Entities& contents) {
    std::vector<model::Edge> soft;
    for (const model::Edge& edge : contents.GetEdges()) {
      EXPECT_EQ(edge.IsSoft(), edge.IsSmooth());
      if (edge.IsSoft()) soft.push_back(edge);
    }
    return soft;
  };
  EXPECT_TRUE(soft_edges(Pasted(Flat("IHL", 0.1)).Contents()).empty()) << "stems meet their walls at right angles";
  EXPECT_TRUE(soft_edges(Pasted(Flat("oB8", 0)).Contents()).empty()) << "no walls without depth";

  Pasted bowl(Flat("o", 0.1));
  const std::vector<model::Edge> soft = soft_edges(bowl.Contents());
  // The round contours are made of many short straight sides, and the walls grown from them meet
  // at soft edges, so a bowl has far more of them than a shape with a few corners.
  EXPECT_GT(soft.size(), 20u);
  for (const model::Edge& edge : soft) {
    // Only the edges between walls, which run along the depth.
    const P3 start = edge.GetStart().GetPosition();
    const P3 end = edge.GetEnd().GetPosition();
    EXPECT_NEAR(start.x, end.x, 1e-12);
    EXPECT_NEAR(start.y, end.y, 1e-12);
    // An edge may run from front to back or the other way, so the sign of the difference is
    // dropped.
    EXPECT_NEAR(std::abs(end.z - start.z), 0.1, 1e-12);
  }
}

TEST(Text3dBuildTest, AComponentCarriesItsSettingsUnderAFreeName) {
  // The plain name is already taken here, so the new definition has to get the number 2.
  model::Model document = ModelWithDefinitions({"3D Text"});
  const Text3dParameters parameters = Flat("Hi", 0.05);
  const auto lettering = Build3dText(parameters, document, true);
  ASSERT_TRUE(lettering.has_value());
  EXPECT_EQ(document.GetDefinitions().size(), 1u) << "the document is only read";
  auto operation = document.BeginOperation("Paste");
  const auto pasted = document.GetRootEntities().PasteEntities(*operation, *lettering, {});
  ASSERT_TRUE(pasted.has_value());
  ASSERT_TRUE(operation->Commit().has_value());
  ASSERT_EQ(pasted->size(), 1u);
  // The paste reports general entities. The single one is the instance, and it is made into a
  // ComponentInstance from its state and id to reach the definition.
  const model::ComponentDefinition definition =
      model::ComponentInstance(pasted->front().GetState(), pasted->front().GetId()).GetDefinition();
  EXPECT_EQ(definition.GetName(), "3D Text (2)");
  EXPECT_EQ(ReadText3dParameters(definition), parameters);
}

// A project with 3D text beside a text label keeps the lettering and its settings through saving and opening.
TEST(Text3dBuildTest, TheSettingsSurviveAProjectFile) {
  const Text3dParameters parameters = Flat("oB8", 0.1);
  model::Model model = EmptyModel();
  const auto lettering = Build3dText(parameters, model, true);
  ASSERT_TRUE(lettering.has_value());
  auto operation = model.BeginOperation("Place");
  ASSERT_TRUE(model.GetRootEntities().PasteEntities(*operation, *lettering, {}).has_value());
  ASSERT_TRUE(model.GetRootEntities()
                  .AddText(*operation, "Label oB8", {0.75, 0.25, 0.1}, {0, 0.5, 0.5}, model::TextStyle{})
                  .has_value());
  ASSERT_TRUE(operation->Commit().has_value());
  const auto bytes = model::project::EncodeProject(model, std::nullopt);
  ASSERT_TRUE(bytes.has_value()) << bytes.error();

  auto opened = model::project::DecodeProject(*bytes);
  ASSERT_TRUE(opened.has_value()) << opened.error();
  const model::Entities root = opened->model.GetRootEntities();
  // The lettering has to come back as one component and the label as one text, though both contain
  // "oB8".
  ASSERT_EQ(root.GetInstances().size(), 1u);
  ASSERT_EQ(root.GetTexts().size(), 1u);
  const model::ComponentDefinition definition = root.GetInstances().front().GetDefinition();
  EXPECT_EQ(ReadText3dParameters(definition), parameters);
  EXPECT_TRUE(model::IsClosedSolid(definition.GetEntities()));
}

// A definition of three instances, built as 3D text "I".
class Text3dEditTest : public testing::Test {
 protected:
  void SetUp() override {
    auto lettering = Build3dText(Flat("I", 0.1), model_, true);
    ASSERT_TRUE(lettering.has_value());
    auto operation = model_.BeginOperation("Place");
    // The same lettering is pasted three times, and the pastes have to share one definition
    // instead of adding one each. The edit tests rest on this: one rebuild must reach all three
    // instances, and Definition() takes the first in the list.
    for (const double x : {0.0, 5.0, 10.0}) {
      ASSERT_TRUE(model_.GetRootEntities()
                      .PasteEntities(*operation, *lettering, cgmath::Affine3<double>::Translation({x, 0, 0}))
                      .has_value());
    }
    ASSERT_TRUE(operation->Commit().has_value());
    ASSERT_EQ(model_.GetDefinitions().size(), 1u);
    ASSERT_EQ(model_.GetRootEntities().GetInstances().size(), 3u);
  }

  // Looks the definition up at each call, so a test that calls it after an edit or an undo reads
  // the model as it is then.
  model::ComponentDefinition Definition() const { return model_.GetDefinitions().front(); }
  size_t FaceCount() const { return Definition().GetEntities().GetFaces().size(); }

  model::Model model_ = EmptyModel();
};

TEST_F(Text3dEditTest, RebuildingChangesEveryInstanceInOneStep) {
  // The set-up has committed an operation already, so the test compares with this count and not
  // with zero.
  const uint64_t steps = model_.GetUndoCount();
  const Text3dParameters changed = Flat("oo", 0.2);
  ASSERT_TRUE(Edit3dText(model_, Definition(), changed).has_value());
  EXPECT_EQ(model_.GetUndoCount(), steps + 1);
  EXPECT_EQ(model_.GetUndoName(), "Edit 3D Text");
  EXPECT_EQ(ReadText3dParameters(Definition()), changed);
  // Walls are faces too and appear here with 0 holes, so the entries equal to 1 are counted
  // instead of comparing the whole list.
  const std::vector<size_t> holes = SortedHoleCounts(Definition().GetEntities().GetFaces());
  EXPECT_EQ(std::ranges::count(holes, 1u), 4) << "the front and back of both rings";
  EXPECT_TRUE(model::IsClosedSolid(Definition().GetEntities()));
  EXPECT_NEAR(Definition().GetBounds()->max.z, 0.2, 1e-12);
  std::vector<double> placed;
  for (const model::ComponentInstance& instance : model_.GetRootEntities().GetInstances()) {
    EXPECT_EQ(instance.GetDefinition(), Definition());
    // The transformed origin is where the instance stands. A rebuild replaces the contents and
    // must leave the 0, 5 and 10 of the set-up alone.
    placed.push_back(instance.GetTransformation().TransformPoint({}).x);
  }
  EXPECT_EQ(placed, (std::vector<double>{0, 5, 10}));
}

TEST_F(Text3dEditTest, AFailedRebuildLeavesTheDefinitionAsItWas) {
  // The revision rises with a commit and again with its undo, so it tells "changed and put back"
  // from "not changed", which the face count can't.
  const uint64_t revision = model_.GetRevision();
  const size_t faces = FaceCount();
  const auto missing = Edit3dText(model_, Definition(), {.text = "oo", .font = "system/Nonexistent/Regular"});
  EXPECT_EQ(missing, std::unexpected(Failure("The font Nonexistent Regular isn't installed on this computer. Choose "
                                             "another font to edit the text.")));
  EXPECT_EQ(Edit3dText(model_, Definition(), Flat(" ")),
            std::unexpected(Failure("3D text needs at least one visible character")));

  const std::string refused = "Select an editable 3D text component";
  // The other model's definition has a name that counts as 3D text, so it is refused for where it
  // belongs and not for its name.
  model::Model other = ModelWithDefinitions({"3D Text"});
  EXPECT_EQ(Edit3dText(model_, other.GetDefinitions().front(), Flat("x")), std::unexpected(Failure(refused)))
      << "a definition of another model";
  // A definition made from a default state and id refers to no entity and gets the same refusal.
  EXPECT_EQ(Edit3dText(model_, model::ComponentDefinition({}, model::EntityId()), Flat("x")),
            std::unexpected(Failure(refused)));
  auto operation = model_.BeginOperation("Rename");
  // The data and the name both have to go. With the settings left the definition would still be
  // editable through them, and with its name left it would pass as older text.
  ASSERT_TRUE(Definition().SetPluginData(*operation, kText3dDataKey, std::nullopt).has_value());
  ASSERT_TRUE(Definition().SetName(*operation, "Sign").has_value());
  ASSERT_TRUE(operation->Commit().has_value());
  EXPECT_EQ(Edit3dText(model_, Definition(), Flat("x")), std::unexpected(Failure(refused)));
  // Data and name were changed in one operation, so one undo restores both before the settings are
  // compared below.
  ASSERT_TRUE(model_.Undo().has_value());

  EXPECT_EQ(model_.GetRevision(), revision + 2) << "only the rename and its undo changed the model";
  EXPECT_EQ(FaceCount(), faces);
  EXPECT_EQ(ReadText3dParameters(Definition()), Flat("I", 0.1));
}

TEST(Text3dOutlineTest, RefusedSettingsAndEmptyTexts) {
  // The outline has one message for height and depth together, where Build3dText has one for each.
  const std::string message = "3D text needs a height greater than zero and a depth of zero or more";
  for (const Text3dParameters& parameters :
       {Text3dParameters{.text = "A", .height = 0}, Text3dParameters{.text = "A", .height = 1, .depth = -1},
        Text3dParameters{.text = "A", .height = std::numeric_limits<double>::infinity()}}) {
    EXPECT_EQ(Build3dTextOutline(parameters), std::unexpected(Failure(message)));
  }
  // A text with nothing visible gives an empty outline here and no error, unlike Build3dText,
  // which refuses such text.
  EXPECT_EQ(Build3dTextOutline(Flat("")), std::vector<P3>{});
  EXPECT_EQ(Build3dTextOutline(Flat(" \n ")), std::vector<P3>{});
  EXPECT_FALSE(Build3dTextOutline({.text = "A", .font = "system/Nonexistent/Regular"}).has_value());
}

// Fronts trace every contour point to point; with a depth the backs follow at the offset, and walls are drawn only
// where a contour turns sharply: the four corners of the stem of "I", none along the round "o".
TEST(Text3dOutlineTest, WallLinesOnlyAtSharpCorners) {
  struct Case {
    std::string text;
    bool upright;
    size_t walls;
  };
  for (const Case& c : {Case{"I", false, 4}, Case{"I", true, 4}, Case{"o", false, 0}}) {
    SCOPED_TRACE(c.text);
    const auto polygons = fonts::BuildTextPolygonsForFont(c.text, 1, 0.0025, "");
    ASSERT_TRUE(polygons.has_value());
    // A closed contour has as many sides as points, so this is also the number of lines that trace
    // the front.
    size_t points = 0;
    for (const fonts::TextPolygon& polygon : *polygons) {
      points += polygon.outer.size();
      for (const fonts::Contour& hole : polygon.holes) points += hole.size();
    }
    Text3dParameters flat = Flat(c.text);
    flat.upright = c.upright;
    const auto front = Build3dTextOutline(flat);
    ASSERT_TRUE(front.has_value());
    // Each line takes two entries, its start and its end: a contour of 4 points gives 4 lines and
    // 8 entries.
    ASSERT_EQ(front->size(), 2 * points);
    Text3dParameters deep = flat;
    deep.depth = 0.3;
    const auto outline = Build3dTextOutline(deep);
    ASSERT_TRUE(outline.has_value());
    // Front and back take `points` lines each and the walls add theirs: 4 points with 4 walls make
    // 2 * 4 + 4 = 12 lines, 24 entries.
    ASSERT_EQ(outline->size(), 2 * (2 * points + c.walls));
    // Picks the coordinate that carries the depth: y for standing letters, z for lying ones.
    const auto along = [&](const P3& p) { return c.upright ? p.y : p.z; };
    size_t fronts = 0, backs = 0, walls = 0;
    for (size_t i = 0; i < outline->size(); i += 2) {
      const double a = along((*outline)[i]);
      const double b = along((*outline)[i + 1]);
      // Each comparison adds 0 or 1, and a line that fits none of the three is counted nowhere. As
      // the size is already checked, the three totals can match only if every line is a front, a
      // back or a wall. The comparisons are exact, so the offsets must be 0 and 0.3 without
      // rounding, and a wall has to start at the front.
      fronts += a == 0 && b == 0;
      backs += a == 0.3 && b == 0.3;
      walls += a == 0 && b == 0.3;
    }
    EXPECT_EQ(fronts, points);
    EXPECT_EQ(backs, points);
    EXPECT_EQ(walls, c.walls);
  }
}

}  // namespace
}  // namespace application
