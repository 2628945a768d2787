// Guides, texts, linear dimensions and section planes: adding them, reading them and changing them.
#include <gtest/gtest.h>

#include <vector>

#include "ExposedNatives.h"
#include "ModelEditFixture.h"
#include "model/Model.h"

namespace scripting {
namespace {

using testing::Step;

// Later inputs of the same test reuse the names op, ctx and keep. An entity or context number that
// nobody adopts is freed when the input that made it ends, so ctx is adopted here, and keep adopts
// an entity before handing its number on. The closing typeof gives the step a fixed result to
// compare.
constexpr const char* kAnnotationNativeStart =
    "const op = (body) => quarvel.activeModel.operation('Note', body); const ctx = n.rootContext();\n"
    "n.adoptContext(ctx); const keep = (reference) => { n.adoptEntity(reference); return reference; }; typeof op";

class AnnotationNativeTest : public testing::ExposedNativesFixture {};

// A call with two bad arguments shows which one is read first. In addGuide(ctx, 'p', [NaN, 0, 0])
// the NaN of the last argument is reported and not the string before it; the dimension call
// reports the number 7 given as its text and not the string given as its start. A zero normal is
// refused before the numbers 5 and 6 are read as strings. The constants guide, text and plane are
// bound before their inputs fail, so later steps can still use them.
TEST_F(AnnotationNativeTest, ArgumentsAreReadInTheirOrder) {
  const Step steps[] = {
      {kAnnotationNativeStart, "\"function\"\n"},
      // The position comes after the direction, the texts after every number and point.
      {"op(() => n.addGuide(ctx, 'p', [NaN, 0, 0]))", "RangeError: Coordinates must be finite", true},
      {"op(() => n.addScreenText(ctx, 5, 0.5))", "TypeError: Expected a number", true},
      {"op(() => n.addScreenText(ctx, 5, 0.5, 0.5))", "TypeError: Expected a string", true},
      {"op(() => n.addLinearDimension(ctx, 'start', [1, 0, 0], [0, 1, 0], 7))", "TypeError: Expected a string", true},
      {"op(() => n.addText(ctx, 'label', [0, 0, 0]))",
       "TypeError: Expected a Point3d, Vector3d, or array of three numbers", true},
      {"op(() => n.addSectionPlane(ctx, [0, 0, 0], [0, 0, 0], 5, 6))",
       "RangeError: A section plane needs a nonzero normal", true},
      {"op(() => n.addSectionPlane(ctx, [0, 0, 0], [0, 0, 1], 'name', 6))", "TypeError: Expected a string", true},
      {"const [guide, text] = op(() => [n.addGuide(ctx, [0, 0, 0], [1, 0, 0]), n.addText(ctx, 'a', [0, 0, 0], "
       "[0, 0, 1])]).map(keep); n.textText(guide)",
       "TypeError: Entity has the wrong type for this operation", true},
      {"const plane = keep(op(() => n.addSectionPlane(ctx, [0, 0, 0], [1, 0, 0], '', ''))); "
       "op(() => n.setSectionActive(plane, 1))",
       "TypeError: Expected a boolean", true},
      {"op(() => n.setTextStyle(text, '', 14, [1.5, 0, 0, 1]))", "RangeError: Color components must be from 0 to 1",
       true},
      {"op(() => n.setTextStyle(text, '', '14', [0, 0, 0, 1]))", "TypeError: Expected a number", true},
      {"op(() => n.setTextText(text, ''))", "ModelError: text must not be empty", true},
  };
  RunSteps(steps);
}

// A style reads back as [size, red, green, blue, alpha], and the font is read apart from it.
// Components are kept in single precision: the default red equals Math.fround(0.12), not the
// double 0.12. Both size limits are allowed values, so 4 and 400 are accepted here.
TEST_F(AnnotationNativeTest, TextStylesNeedASizeFrom4To400AndAnOpaqueColour) {
  const Step steps[] = {
      {kAnnotationNativeStart, "\"function\"\n"},
      {"const text = keep(op(() => n.addText(ctx, 'a', [0, 0, 0], [0, 0, 0]))); "
       "[n.textStyle(text)[0], n.textStyle(text)[1] === Math.fround(0.12), n.textStyle(text)[4], n.textFont(text)]",
       "[14, true, 1, \"\"]\n"},
      {"op(() => n.setTextStyle(text, 'source-serif-4', 4, [1, 0, 0, 1])); [n.textFont(text), n.textStyle(text)]",
       "[\"source-serif-4\", [4, 1, 0, 0, 1]]\n"},
      {"op(() => n.setTextStyle(text, '', 400, [0, 0, 0, 1])); n.textStyle(text)[0]", "400\n"},
  };
  RunSteps(steps);
  // Each text supplies the size and colour arguments of one call. 3.9 and 400.5 lie just outside
  // the limits, NaN lies in no range, and the last has a good size but an alpha of 0.5. All four
  // must give the same message.
  for (const char* style : {"3.9, [0, 0, 0, 1]", "400.5, [0, 0, 0, 1]", "NaN, [0, 0, 0, 1]", "14, [0, 0, 0, 0.5]"}) {
    SCOPED_TRACE(style);
    const std::string input = std::string("op(() => n.setTextStyle(text, '', ") + style + "))";
    const RunResult result = Run(input.c_str());
    // The error may be read only once the run is known to have failed, so this check has to stop
    // the test.
    ASSERT_FALSE(result.has_value());
    EXPECT_TRUE(
        result.error().message.starts_with("RangeError: Text size must be from 4 to 400 pixels and its color opaque"))
        << result.error().message;
  }
}

class AnnotationTest : public testing::ModelEditFixture {};

// These steps go through the public entity objects instead of the raw natives. The script holds
// the objects it gets back, so no step has to adopt a number.
constexpr const char* kAnnotationStart =
    "const m = quarvel.activeModel; const ents = m.entities; const op = (body) => m.operation('Note', body); "
    "typeof op";

// A guide point is a guide whose direction is zero, while a guide line keeps only the unit
// direction: [0, 0, -2] reads back as (0, 0, -1). The public API turns a label of 12 into "12",
// where the raw native refuses a number. A text in the model has a null screenPosition, and a
// screen text reports the origin as its point. A colour without alpha becomes opaque. The final
// count of 4 is two guides and two texts, so the refused calls added nothing.
TEST_F(AnnotationTest, GuidesAndTexts) {
  const Step steps[] = {
      {kAnnotationStart, "\"function\"\n"},
      {"const spot = op(() => ents.addGuidePoint([1, 2, 3])); "
       "[spot.type, spot.isPoint, String(spot.position), String(spot.direction)]",
       "[\"Guide\", true, \"Point3d(1, 2, 3)\", \"Vector3d(0, 0, 0)\"]\n"},
      {"const line = op(() => ents.addGuideLine([0, 0, 0], [0, 0, -2])); [line.isPoint, String(line.direction)]",
       "[false, \"Vector3d(0, 0, -1)\"]\n"},
      {"op(() => ents.addGuideLine([0, 0, 0], [0, 0, 0]))", "RangeError: A zero vector has no direction", true},
      {"const label = op(() => ents.addText(12, [1, 0, 0])); "
       "[label.text, String(label.point), String(label.leader), label.screenPosition, label.isScreenText]",
       "[\"12\", \"Point3d(1, 0, 0)\", \"Vector3d(0, 0, 0)\", null, false]\n"},
      {"op(() => ents.addText('', [1, 0, 0]))",
       "ModelError: text requires a label, a finite point and leader and a valid style", true},
      {"const screen = op(() => ents.addScreenText('Title', { x: 0.25, y: 0.75 })); "
       "[screen.screenPosition, Object.isFrozen(screen.screenPosition), screen.isScreenText, String(screen.point)]",
       "[{\"x\":0.25,\"y\":0.75}, true, true, \"Point3d(0, 0, 0)\"]\n"},
      // Checked before the operation guard: the operation goes on.
      {"op(() => { try { ents.addScreenText('x', { x: 0 }) } catch (error) { console.log(String(error)) }\n"
       "  label.text = 'Door'; label.size = 20; label.color = { r: 0, g: 0, b: 1 }; label.font = 'source-code-pro';\n"
       "  try { label.font = 5 } catch (error) { console.log(String(error)) } });\n"
       "[label.text, label.size, label.color, label.font]",
       "TypeError: Screen positions must be numbers\n"
       "TypeError: Text fonts must be font id strings\n"
       "[\"Door\", 20, {\"r\":0,\"g\":0,\"b\":1,\"a\":1}, \"source-code-pro\"]\n"},
      {"[ents.length, ents.ofType('Guide').length, ents.ofType('Text').length]", "[4, 2, 2]\n"},
  };
  RunSteps(steps);
}

// The length is measured from start to end without the offset: (3, 4, 0) gives the square root of
// 9 + 16, which is 5. Points 1e-10 apart do not count as distinct. New planes start inactive, and
// a normal of (0, 0, 2) is stored as (0, 0, 1). Names, symbols and the active flag are converted
// here, so 7 becomes "7" and 1 becomes true, unlike in the raw setSectionActive. Reversing a plane
// flips its normal and leaves its point alone.
TEST_F(AnnotationTest, DimensionsAndSectionPlanes) {
  const Step steps[] = {
      {kAnnotationStart, "\"function\"\n"},
      {"const dim = op(() => ents.addDimension([0, 0, 0], [3, 4, 0], [0, 0, 1])); "
       "[dim.type, dim.length, dim.text, String(dim.start), String(dim.end), String(dim.offset)]",
       "[\"LinearDimension\", 5, \"\", \"Point3d(0, 0, 0)\", \"Point3d(3, 4, 0)\", \"Vector3d(0, 0, 1)\"]\n"},
      {"op(() => { dim.text = '<> wide' }); dim.text", "\"<> wide\"\n"},
      {"op(() => ents.addDimension([0, 0, 0], [1e-10, 0, 0], [0, 1, 0]))",
       "ModelError: dimension requires two distinct finite points and a finite offset", true},
      {"ents.activeSectionPlane", "null\n"},
      {"const [a, b] = op(() => [ents.addSectionPlane([0, 0, 1], [0, 0, 2], { name: 'Cut', symbol: 1 }), "
       "ents.addSectionPlane([0, 0, 0], [1, 0, 0])]);\n"
       "[a.active, String(a.normal), String(a.point), a.name, a.symbol, b.name, ents.activeSectionPlane]",
       "[false, \"Vector3d(0, 0, 1)\", \"Point3d(0, 0, 1)\", \"Cut\", \"1\", \"\", null]\n"},
      {"op(() => ents.addSectionPlane([0, 0, 0], [0, 0, 0], { name: 'never read' }))",
       "RangeError: A section plane needs a nonzero normal", true},
      {"op(() => { a.active = 1 }); [a.active, ents.activeSectionPlane === a]", "[true, true]\n"},
      // Activating one plane deactivates the others of the context.
      {"op(() => { b.active = true }); [a.active, b.active, ents.activeSectionPlane === b]", "[false, true, true]\n"},
      {"op(() => { b.reverse(); b.name = 7; b.symbol = 'B' }); [String(b.normal), String(b.point), b.name, b.symbol]",
       "[\"Vector3d(-1, 0, 0)\", \"Point3d(0, 0, 0)\", \"7\", \"B\"]\n"},
      {"op(() => { b.active = false }); ents.activeSectionPlane", "null\n"},
  };
  RunSteps(steps);
  // Reading the model directly shows that the edits reached the document and not just the script
  // objects. One dimension means that the refused one left nothing behind.
  const model::Entities root = document_.GetModel().GetRootEntities();
  EXPECT_EQ(root.GetDimensions().size(), 1u);
  // The count has to hold before the second plane is indexed below. That plane is b, whose name
  // was set from the number 7.
  ASSERT_EQ(root.GetSectionPlanes().size(), 2u);
  EXPECT_EQ(root.GetSectionPlanes()[1].GetName(), "7");
}

// The script keeps the same label object throughout. Undo makes its members throw, and redo makes
// the very same object usable again, so a redone text has to come back under its old identity and
// not as a new entity.
TEST_F(AnnotationTest, AnnotationsDeletedByUndoRefuseTheirMembersUntilRedo) {
  const Step steps[] = {
      {kAnnotationStart, "\"function\"\n"},
      {"const label = op(() => ents.addText('a', [0, 0, 0])); m.undo(); label.text",
       "ReferenceError: Entity has been deleted", true},
      {"m.redo(); label.text", "\"a\"\n"},
  };
  RunSteps(steps);
}

TEST_F(AnnotationTest, ABadValueInsideAnOperationLeavesTheSavedProjectAsItWas) {
  // The seed text is committed in an operation of its own, because the setup code below takes the
  // first text of the project as its label.
  ASSERT_TRUE(Console("quarvel.activeModel.operation('Seed', () => quarvel.activeModel.entities.addText('Seed', "
                      "[0, 0, 0]))")
                  .has_value());
  // Expected messages may be just the beginning of the full one, as "text requires a label" is. An
  // infinite size has its own message, while a size of 3 and an alpha of 0.5 share the one about
  // the allowed style. The last case passes a real entity of the wrong kind.
  const BadValue cases[] = {
      {"ents.addGuidePoint('x')", "TypeError: Expected Point3d or a three-number array"},
      {"ents.addGuideLine([0, 0, 0], [0, 0, 0])", "RangeError: A zero vector has no direction"},
      {"ents.addText('', [0, 0, 0])", "ModelError: text requires a label"},
      {"ents.addText('a', [0, 0, 0], [NaN, 0, 0])", "RangeError: Coordinates must be finite"},
      {"ents.addDimension([0, 0, 0], [0, 0, 0], [0, 1, 0])", "ModelError: dimension requires two distinct"},
      {"ents.addSectionPlane([0, 0, 0], [0, 0, 0])", "RangeError: A section plane needs a nonzero normal"},
      {"label.text = ''", "ModelError: text must not be empty"},
      {"label.size = 3", "RangeError: Text size must be from 4 to 400 pixels and its color opaque"},
      {"label.size = Infinity", "RangeError: Text size must be finite"},
      {"label.color = { r: 0, g: 0, b: 0, a: 0.5 }",
       "RangeError: Text size must be from 4 to 400 pixels and its color opaque"},
      {"label.color = { r: 1.5, g: 0, b: 0 }", "RangeError: Color components must be from 0 to 1"},
      {"label.layer = label", "TypeError: Expected a Layer or null"},
  };
  // The setup makes two valid edits, one to an existing text and one adding a guide, before the
  // bad value is met. Without them a failed operation would have nothing to take back, and the
  // comparison would prove little. The cases also rely on the name label declared here.
  ExpectBadValuesLeaveTheProject(
      "  const label = ents.ofType('Text')[0]; label.text = 'Changed'; ents.addGuidePoint([5, 5, 5]);", cases);
}

}  // namespace
}  // namespace scripting
