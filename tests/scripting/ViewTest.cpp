// Cameras, the export view and the model's scenes.
#include <gtest/gtest.h>

#include <string>

#include "ExposedNatives.h"
#include "SavedProject.h"

namespace scripting {
namespace {

using testing::Step;

class ViewTest : public testing::ExposedNativesFixture {};

// One message covers every way a view can fail, and the tests expect it from the Camera class and
// from the natives alike.
constexpr const char* kCameraError =
    "RangeError: Camera requires distinct eye and target, an up direction not parallel to the view, and 0 < "
    "fieldOfView < 180";

TEST_F(ViewTest, CamerasPassTheCheckOrAreRefused) {
  struct Case {
    const char* arguments;
    const char* error;  // none: the camera is made
  };
  // The up rows turn on the length of view cross up: a view of 1 with an up of 1e-10 gives 1e-10
  // and fails, while 10 with 1e-9 gives 1e-8 and passes. The field of view is checked even when
  // perspective is false, and its limits 0 and 180 are themselves excluded, whereas 1e8 is still
  // within the range for eye and target. A null options argument counts as none.
  const Case cases[] = {
      {"[0, 0, 0], [0, 0, 0]", kCameraError},
      {"[0, 0, 0], [0, 5, 0], { up: [0, 1, 0] }", kCameraError},
      {"[0, 0, 0], [1, 0, 0], { fieldOfView: 0 }", kCameraError},
      {"[0, 0, 0], [1, 0, 0], { fieldOfView: 180 }", kCameraError},
      {"[0, 0, 0], [1, 0, 0], { fieldOfView: 200, perspective: false }", kCameraError},
      {"[0, 0, 0], [1, 0, 0], { fieldOfView: 179.9 }", nullptr},
      // The raw cross product decides, so a short up fails on a short view and passes on a long one.
      {"[0, 0, 0], [1, 0, 0], { up: [0, 0, 1e-10] }", kCameraError},
      {"[0, 0, 0], [10, 0, 0], { up: [0, 0, 1e-9] }", nullptr},
      // The view check comes first: a view that overflows, or one beyond the camera range that could not look
      // anyway, gets its message; the range's message goes only to cameras that pass it.
      {"[-1e308, 0, 0], [1e308, 0, 0]", kCameraError},
      {"[2e8, 0, 0], [2e8, 0, 0]", kCameraError},
      {"[0, 0, 0], [1e300, 0, 0], { up: [0, 0, 1e10] }", kCameraError},
      {"[-1e8, 0, 0], [1e8, 0, 0]", nullptr},
      {"[-1.0000001e8, 0, 0], [1e8, 0, 0]", "RangeError: Camera eye and target must lie within ±1e8 m"},
      {"[0, 0, 0], [0, 1e300, 0]", "RangeError: Camera eye and target must lie within ±1e8 m"},
      {"[0, 0, 0], [1, 0, 0], { perspective: 'yes' }", "TypeError: perspective must be a boolean"},
      {"[0, 0, 0], [1, 0, 0], { fieldOfView: NaN }", kCameraError},
      {"[0, 0, 0], [1, 0, 0], { fieldOfView: Infinity }", kCameraError},
      {"[0, 0, 0], [1, 0, 0], { fieldOfView: -Infinity, perspective: false }", kCameraError},
      {"[0, 0, 0], [1, 0, 0], { fieldOfView: '45' }", "TypeError: fieldOfView must be a number"},
      {"'eye', [1, 0, 0]", "TypeError"},
      {"[0, 0, 0], [1, 0, 0], null", nullptr},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.arguments);
    // The joined string is a temporary that lives until Run returns, so the pointer from c_str()
    // mustn't be kept any longer.
    const RunResult result =
        Run((std::string("new quarvel.Camera(") + test.arguments + ") instanceof quarvel.Camera").c_str());
    if (test.error == nullptr) {
      EXPECT_TRUE(result.has_value()) << result.error().message;
    } else {
      ASSERT_FALSE(result.has_value());
      // Only the beginning is compared, since some rows give just the kind of error, such as
      // TypeError for an eye that is a string.
      EXPECT_TRUE(result.error().message.starts_with(test.error)) << result.error().message;
    }
  }
}

TEST_F(ViewTest, TheExportCameraStartsAsTheDefaultAndKeepsItsValueBetweenInputs) {
  // activeView must return the same frozen object each time, while the camera behind it can
  // change. The assignment ends in 1 so that the input prints a short value. The last row reads 30
  // again, which shows that neither the refused assignment nor the refused native calls replaced
  // the camera set before them.
  const Step steps[] = {
      {"const view = quarvel.activeModel.activeView; [view === quarvel.activeModel.activeView, "
       "Object.isFrozen(view), Object.isFrozen(view.camera)]",
       "[true, true, true]\n"},
      {"JSON.stringify(view.camera)",
       "\"{\\\"eye\\\":[2.049038106,-2.049038106,0.776457135],\\\"target\\\":[0,0,0],\\\"up\\\":[0,0,1],"
       "\\\"perspective\\\":true,\\\"fieldOfView\\\":45}\"\n"},
      {"view.camera = new quarvel.Camera([0, -10, 2], [0, 0, 1], { perspective: false, fieldOfView: 30 }); 1", "1\n"},
      {"[String(view.camera), view.camera.perspective, view.camera.fieldOfView]",
       "[\"Camera(eye Point3d(0, -10, 2), target Point3d(0, 0, 1))\", false, 30]\n"},
      {"view.camera = { eye: [0, 0, 0] }", "TypeError: View.camera expects a Camera", true},
      // The natives check the camera too, without needing the document.
      {"n.setCamera([0, 0, 0], [0, 0, 0], [0, 0, 1], true, 45)", kCameraError, true},
      {"n.validateCamera([0, 0, 0], [1, 0, 0], [0, 0, 1], 1, 45)", "TypeError: Expected a boolean", true},
      {"view.camera.fieldOfView", "30\n"},
  };
  RunSteps(steps);
}

TEST_F(ViewTest, WritingAnImageChecksItsArgumentsThenHasNoExporter) {
  struct Case {
    const char* call;
    const char* error;
  };
  // The rows follow the order of the checks: file name and size first, then the open operation,
  // and last the exporter. The extension is case-sensitive and needs a name before it, so a.PNG
  // and .png both fail. The doubled backslash leaves the NUL escape to the script, because a real
  // NUL here would end the C string early. A width of 8192 with a height of 1 touches both limits
  // and passes, so that call gets as far as the operation check.
  const Case cases[] = {
      {"view.writeImage('a.PNG')", "RangeError: Image output must use the .png extension"},
      // The file calls would write a.txt.
      {"view.writeImage('a.txt\\0.png')", "TypeError: A path can't contain a NUL character (U+0000)"},
      {"view.writeImage('image')", "RangeError: Image output must use the .png extension"},
      {"view.writeImage('.png')", "RangeError: Image output must use the .png extension"},
      {"view.writeImage('a.png/')", "RangeError: Image output must use the .png extension"},
      {"view.writeImage('a.png', { width: 0 })",
       "RangeError: Image width and height must be between 1 and 8192 pixels"},
      {"view.writeImage('a.png', { height: 8193 })",
       "RangeError: Image width and height must be between 1 and 8192 pixels"},
      {"view.writeImage('a.png', { width: 10.5 })", "TypeError: Image width and height must be integers"},
      {"view.writeImage(5)", "TypeError: writeImage expects a file name string"},
      {"n.writeImage('a.png', NaN, 600)", "RangeError: Image width and height must be between 1 and 8192 pixels"},
      {"quarvel.activeModel.operation('Image', () => view.writeImage('a.png', { width: 8192, height: 1 }))",
       "ModelError: Finish model.operation() before writing an image"},
      {"view.writeImage('a.png')", "ModelError: Image export is not available in this build"},
  };
  // The view is declared once, outside the loop, because the console keeps its names and a second
  // const view would be an error.
  ASSERT_TRUE(Run("const view = quarvel.activeModel.activeView").has_value());
  for (const Case& test : cases) {
    SCOPED_TRACE(test.call);
    const RunResult result = Run(test.call);
    ASSERT_FALSE(result.has_value());
    EXPECT_TRUE(result.error().message.starts_with(test.error)) << result.error().message;
  }
}

// cam(x) puts x into the camera's eye, so a camera tells which scene it was made for: A has 0, B
// has 1 and C has 2.
constexpr const char* kScenes =
    "const m = quarvel.activeModel; const cam = (x) => new quarvel.Camera([x, -10, 2], [x, 0, 1]);\n"
    "const names = () => m.scenes.map((s) => s.name).join(' ');\n"
    "m.operation('Scenes', () => { m.addScene('A', cam(0)); m.addScene('B', cam(1)); m.addScene('C', cam(2)) });\n"
    "names()";

TEST_F(ViewTest, ScenesAreAddedUpdatedMovedAndRemovedInsideOperations) {
  // The second argument of moveScene is the scene's final position: moving 2 to 0 turns A B C into
  // C A B, and moving 0 to 2 turns it back. Each row starts from the order the row before it left.
  // Renaming B keeps its eye at x = 1, and giving scene 0 a new camera keeps its name. Undo takes
  // back only the removal, so the name Side stays.
  const Step steps[] = {
      {kScenes, "\"A B C\"\n"},
      {"[Object.isFrozen(m.scenes), Object.isFrozen(m.scenes[0]), m.scenes[1].camera.eye.x, "
       "m.scenes[1].camera instanceof quarvel.Camera]",
       "[true, true, 1, true]\n"},
      {"m.operation('Move', () => m.moveScene(2, 0)).name + ' ' + names()", "\"C C A B\"\n"},
      {"m.operation('Move', () => m.moveScene(0, 2)).name + ' ' + names()", "\"C A B C\"\n"},
      {"m.operation('Same', () => m.moveScene(1, 1)); names()", "\"A B C\"\n"},
      // A new name keeps the camera.
      {"const renamed = m.operation('Rename', () => m.updateScene(1, { name: 'Side' })); "
       "[renamed.name, renamed.camera.eye.x, names()]",
       "[\"Side\", 1, \"A Side C\"]\n"},
      {"m.operation('Camera', () => m.updateScene(0, { camera: cam(7) })).camera.eye.x", "7\n"},
      {"m.operation('Remove', () => m.removeScene(0)); names()", "\"Side C\"\n"},
      {"m.undo(); names()", "\"A Side C\"\n"},
      {"m.addScene('D', cam(0))", "ModelError: Mutation requires an active model.operation()", true},
  };
  RunSteps(steps);
}

TEST_F(ViewTest, BadSceneArgumentsRollTheOperationBack) {
  ASSERT_TRUE(Run(kScenes).has_value());
  // Taken after the three scenes are in place, so it already holds them and every case can be
  // compared with it.
  const std::vector<uint8_t> before = testing::SavedProjectBytes(document_);
  struct Case {
    const char* edit;
    const char* error;
  };
  // While an edit runs there are four scenes, so the valid indices are 0 to 3. Fractions, negative
  // numbers and the string '0' get the same message as an index that is too large.
  const Case cases[] = {
      {"m.addScene('', cam(0))", "RangeError: Scene names must not be empty"},
      {"m.addScene(5, cam(0))", "TypeError: Scene names must be strings"},
      {"m.addScene('E', { eye: [0, 0, 0] })", "TypeError: Scenes expect a Camera"},
      // The body added a fourth scene before the bad edit.
      {"m.updateScene(4)", "RangeError: There is no such scene"},
      {"m.updateScene(0.5)", "RangeError: There is no such scene"},
      {"m.removeScene(5)", "RangeError: There is no such scene"},
      {"m.removeScene(1.5)", "RangeError: There is no such scene"},
      {"m.moveScene(0, -1)", "RangeError: There is no such scene"},
      {"m.moveScene('0', 1)", "RangeError: There is no such scene"},
      {"n.addScene('E', [0, 0, 0], [0, 0, 0], [0, 0, 1], true, 45)", kCameraError},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.edit);
    // The body first adds a valid scene, so that there is a change to undo. It catches the error
    // of the bad edit and tries to add another scene, which must be refused because the operation
    // has already ended, and logs that refusal. It then throws the first error again, so Run
    // reports the bad edit and not the later refusal. Had the edit not failed, failure would be
    // undefined and the message check would catch it.
    const std::string input = std::string(
                                  "m.operation('Bad', () => {\n"
                                  "  m.addScene('Extra', cam(3));\n"
                                  "  let failure;\n"
                                  "  try { ") +
                              test.edit +
                              " } catch (error) { failure = error }\n"
                              "  try { m.addScene('After', cam(4)) } catch (error) { console.log(String(error)) }\n"
                              "  throw failure;\n"
                              "})";
    const RunResult result = Run(input.c_str());
    ASSERT_FALSE(result.has_value());
    EXPECT_TRUE(result.error().message.starts_with(test.error)) << result.error().message;
    // This is the logged refusal of the scene named After; without it, the failed operation would
    // still have accepted edits.
    EXPECT_TRUE(runtime_->Output().starts_with("ModelError: Mutation requires an active model.operation()\n"))
        << runtime_->Output();
    // Comparing the whole saved project shows that Extra is gone too. It also means that the next
    // case starts from the same three scenes.
    EXPECT_EQ(testing::SavedProjectBytes(document_), before);
  }
  // Without scenes, even index 0 names none.
  ASSERT_TRUE(Run("m.operation('Clear', () => { m.removeScene(0); m.removeScene(0); m.removeScene(0) })").has_value());
  // The lowest index has to be checked against the count as well, which is 0 by now.
  const RunResult empty = Run("m.operation('Update', () => m.updateScene(0))");
  ASSERT_FALSE(empty.has_value());
  EXPECT_TRUE(empty.error().message.starts_with("RangeError: There is no such scene"));
}

}  // namespace
}  // namespace scripting
