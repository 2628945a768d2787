// The argument readers, value makers and checks of a native call, reached from scripts through natives that an
// engine extension installs, as every owner of natives installs its own.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ConsoleSteps.h"
#include "ScriptFixture.h"
#include "model/Edge.h"
#include "model/EdgeInsertionResult.h"
#include "model/Entities.h"
#include "model/FaceFill.h"
#include "model/Group.h"
#include "model/Guide.h"
#include "model/Model.h"
#include "model/ModelOperation.h"
#include "scripting/Call.h"
#include "scripting/Engine.h"
#include "scripting/EngineExtension.h"

namespace scripting {
namespace {

using testing::ScriptFixture;
using testing::Step;

// The separator is written only once some text is there, so no items give an empty string and 1,
// 2, 3 with a comma give "1,2,3". This relies on the writer returning at least one character for
// the first item, as the three writers below do.
template <typename Item, typename Write>
std::string Join(const std::vector<Item>& items, const char* separator, Write&& write) {
  std::string text;
  for (const Item& item : items) {
    if (!text.empty()) text += separator;
    text += write(item);
  }
  return text;
}

// The %g format keeps six significant digits and drops trailing zeros: 2.5 gives "2.5", 1 gives
// "1" and 1234567 gives "1.23457e+06". Tests that compare this text should use short numbers. The
// longest results, such as "-1.23457e-308", fit the buffer easily.
std::string NumberText(double number) {
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), "%g", number);
  // Returning the pointer builds the string up to the terminating zero, so the unused rest of the
  // array is left out.
  return text.data();
}

std::string PointText(const cgmath::Point3<double>& point) {
  return NumberText(point.x) + "," + NumberText(point.y) + "," + NumberText(point.z);
}

// Two digits with a leading zero keep the bytes the same width: 2 gives "02" and 255 gives "ff".
// With the terminator that takes three of the four characters.
std::string ByteText(uint8_t byte) {
  std::array<char, 4> text{};
  std::snprintf(text.data(), text.size(), "%02x", byte);
  return text.data();
}

// Each test native reads with one reader and answers with a maker, so the script sees what the reader made of its
// argument; a few reach into the binding state as the plugin host's natives do.
const NativeEntry kTestNatives[] = {
    {"boolean", [](Call& call) { return call.MakeBoolean(call.GetBoolean(0)); }},
    {"number", [](Call& call) { return call.MakeNumber(call.GetNumber(0)); }},
    {"string", [](Call& call) { return call.MakeString(call.GetString(0)); }},
    {"numbers",
     [](Call& call) {
       // The script passes the expected count as its second argument. The count also picks the
       // message for a wrong length: three asks for coordinates, while the tests below see four
       // ask for a Transformation.
       const std::vector<double> numbers = call.GetNumbers(0, static_cast<size_t>(call.GetNumber(1)));
       return call.MakeString(Join(numbers, ",", NumberText));
     }},
    {"vector", [](Call& call) { return call.MakePoint(call.GetVector(0)); }},
    {"point", [](Call& call) { return call.MakePoint(call.GetPoint(0)); }},
    {"transformation", [](Call& call) { return call.MakeTransformation(call.GetTransformation(0)); }},
    {"translation", [](Call& call) { return call.MakePoint(call.GetTransformation(0).Translation()); }},
    {"xAxis", [](Call& call) { return call.MakePoint(call.GetTransformation(0).XAxis()); }},
    {"points", [](Call& call) { return call.MakeString(Join(call.GetPointList(0), ";", PointText)); }},
    {"transformations",
     [](Call& call) { return call.MakeNumber(static_cast<double>(call.GetTransformationList(0).size())); }},
    {"ref",
     [](Call& call) { return call.MakeNumber(static_cast<double>(call.GetEntityRef(0).handle.GetId().GetValue())); }},
    {"handle",
     [](Call& call) { return call.MakeNumber(static_cast<double>(call.GetEntityHandle(0).GetId().GetValue())); }},
    {"entity", [](Call& call) { return call.MakeEntity(call.GetEntity(0)); }},
    {"entities", [](Call& call) { return call.MakeEntityList(call.GetEntityList(0)); }},
    {"rootGuide",
     [](Call& call) { return call.MakeEntity(call.CheckLease().task.model.GetRootEntities().GetGuides().at(0)); }},
    {"adopt",
     [](Call& call) {
       // The reference is read for its check alone and then dropped. It has to come first, because
       // the next line casts the raw number to an index and adopts whatever slot that names.
       call.GetEntityRef(0);
       call.GetState().entities.Adopt(static_cast<size_t>(call.GetNumber(0)));
       return Value();
     }},
    {"rootContext", [](Call& call) { return call.MakeContext(call.CheckLease().task.model.GetRootEntities()); }},
    {"groupContext",
     [](Call& call) {
       // The group that SetUp draws is the only one, and its definition holds a drawing context
       // apart from the root. Once that drawing is undone, at(0) has no group to return.
       const auto groups = call.CheckLease().task.model.GetRootEntities().GetGroups();
       return call.MakeContext(groups.at(0).GetDefinition().GetEntities());
     }},
    {"adoptContext",
     [](Call& call) {
       // The number is cast to an index as it comes, so a script should pass one it got from
       // rootContext or groupContext in the same input.
       call.GetState().contexts.Adopt(static_cast<size_t>(call.GetNumber(0)));
       return Value();
     }},
    {"context", [](Call& call) { return call.MakeContext(call.GetContext(0)); }},
    {"function", [](Call& call) { return call.GetFunction(0); }},
    {"bytes", [](Call& call) { return call.MakeString(Join(call.GetBytes(0), " ", ByteText)); }},
    {"nothing", [](Call&) { return Value(); }},
    {"write",
     [](Call& call) {
       // The answer "wrote" stands for an edit: a script sees it only when the access check has
       // let the call through.
       call.CheckWriteAccess();
       return call.MakeString("wrote");
     }},
    {"readOnly", [](Call& call) { return call.MakeBoolean(call.IsReadOnly()); }},
    {"setLeaseReadOnly",
     [](Call& call) {
       // This changes the lease of the run in progress, so a script that sets it has to set it
       // back before it goes on editing.
       call.CheckLease().read_only = call.GetBoolean(0);
       return Value();
     }},
    // Adds a restriction with the given read-only reason and makes it current.
    {"restrict",
     [](Call& call) {
       BindingState& state = call.GetState();
       state.access_restrictions.push_back({call.GetString(0), ""});
       // The current restriction is stored as a position counted from one: after the first push
       // the size is 1, so the value is 1 and not 0. Setting it before the push would name the
       // wrong entry.
       state.access_restriction = static_cast<int32_t>(state.access_restrictions.size());
       return Value();
     }},
    // Adds a guide point at (x, 0, 0) in the script's operation.
    {"addGuide",
     [](Call& call) {
       // The argument is read before the edit begins, so a wrong type fails without touching the
       // model.
       const double x = call.GetNumber(0);
       return call.EditInOperation([&](const model::ModelOperation& operation) {
         const model::Entities root = call.CheckLease().task.model.GetRootEntities();
         // The zero direction makes this a guide point. If the model refuses the guide, value()
         // throws instead of returning an entity.
         return call.MakeEntity(root.AddGuide(operation, {x, 0, 0}, {0, 0, 0}).value());
       });
     }},
    {"closeModel",
     [](Call& call) {
       // Only the flag in the binding state changes; the document itself stays open, which lets
       // the tests look at the check on its own.
       call.GetState().closed_model = true;
       return Value();
     }},
};

// The prelude is called with the object that holds the natives and publishes it as the global t.
// The tests also call t.contextElements, t.startOperation and t.endOperation, which are not in
// kTestNatives, so that object carries other natives besides the ones in the table.
const EngineExtension kTestExtension{
    .natives = kTestNatives,
    .prelude_source = "(function (native) { globalThis.t = native; })",
    .prelude_name = "test:prelude",
};

// A document with two loose edges, a guide point and an empty group drawn in one step, and one long-lived engine with
// the test natives whose inputs run against it.
class CallTest : public ScriptFixture {
 protected:
  void SetUp() override {
    ScriptFixture::SetUp();
    // A failed engine setup ends SetUp here with its own message, before it could show up as a
    // puzzling failure in some script step.
    ASSERT_FALSE(engine_.SetupError()) << *engine_.SetupError();
    model::Model& model = document_.GetMutableModel();
    auto operation = model.BeginOperation("Draw");
    ASSERT_TRUE(operation.has_value());
    const model::Entities root = model.GetRootEntities();
    // The two edges share no end point, so they stay separate elements. The tests on entity
    // numbers count on exactly four elements: these two edges, the guide and the group.
    ASSERT_TRUE(root.AddEdge(*operation, {0, 0, 0}, {1, 0, 0}, std::nullopt, {}).has_value());
    ASSERT_TRUE(root.AddEdge(*operation, {0, 2, 0}, {1, 2, 0}, std::nullopt, {}).has_value());
    ASSERT_TRUE(root.AddGuide(*operation, {5, 5, 5}, {0, 0, 0}).has_value());
    ASSERT_TRUE(root.AddGroup(*operation).has_value());
    // One commit makes the whole drawing a single undo step. The context test relies on this when
    // one Undo has to remove the group.
    ASSERT_TRUE(operation->Commit().has_value());
  }

  // Execute supplies the lease for the given document, and the body hands it to the one engine of
  // the test. Script globals and adopted numbers therefore live on from run to run, even when the
  // next run is on another document. Several tests use this to offer an old number to a new
  // document.
  RunResult Run(document::Document& document, const char* input, DocumentAccess access) {
    const RunBody body = [&](Lease& lease, const RunOptions& options) {
      return engine_.EvaluateConsole(lease, options, input);
    };
    return runtime_->Execute(document, {}, "<console>", body, access);
  }
  void RunSteps(std::span<const Step> steps, DocumentAccess access = DocumentAccess::kEdit) {
    RunSteps(document_, steps, access);
  }
  // All steps of a call share one document and one kind of access. Passing another document makes
  // the engine meet numbers that were made for the first one.
  void RunSteps(document::Document& document, std::span<const Step> steps,
                DocumentAccess access = DocumentAccess::kEdit) {
    testing::ExpectSteps(steps, *runtime_, [&](const char* input) { return Run(document, input, access); });
  }

  // The guide is erased from C++ between two inputs, so the script has no part in the change and
  // still holds its number afterwards.
  void EraseGuide() {
    model::Model& model = document_.GetMutableModel();
    auto operation = model.BeginOperation("Erase");
    ASSERT_TRUE(operation.has_value());
    const model::Entities root = model.GetRootEntities();
    ASSERT_TRUE(root.EraseEntity(*operation, root.GetGuides().at(0)).has_value());
    ASSERT_TRUE(operation->Commit().has_value());
  }

  // Each test gets a new fixture and with it a new engine, which is why tests can expect numbering
  // to start at 0. The engine gets a pointer to the extension, which is a constant at namespace
  // scope and so outlives it.
  Engine engine_{&kTestExtension};
};

// No reader converts: 1 is not a boolean, '1' and 1n are not numbers, and boxed values are refused
// as well. The number reader lets NaN and the infinities through, so a native that needs a finite
// value has to check for itself. The long string mixes characters of two, three and four bytes in
// UTF-8, the last a surrogate pair in the script, and must come back equal.
TEST_F(CallTest, ScalarReadersAcceptOnlyTheirOwnType) {
  const Step steps[] = {
      {"[t.boolean(true), t.boolean(false)]", "[true, false]\n"},
      {"t.boolean(1)", "TypeError: Expected a boolean", true},
      {"t.boolean(new Boolean(true))", "TypeError: Expected a boolean", true},
      // A missing argument fails as a wrong one does.
      {"t.boolean()", "TypeError: Expected a boolean", true},
      {"[t.number(2.5), t.number(-0) === 0, t.number(NaN), t.number(-Infinity)]", "[2.5, true, NaN, -Infinity]\n"},
      {"t.number('1')", "TypeError: Expected a number", true},
      {"t.number(1n)", "TypeError: Expected a number", true},
      {"t.number()", "TypeError: Expected a number", true},
      {"t.string('h\\u00e9llo \\u2713 \\u{1F600}') === 'h\\u00e9llo \\u2713 \\u{1F600}'", "true\n"},
      {"t.string('')", "\"\"\n"},
      {"t.string(5)", "TypeError: Expected a string", true},
      {"t.string(new String('x'))", "TypeError: Expected a string", true},
      {"t.string()", "TypeError: Expected a string", true},
      // Natives that return nothing give undefined.
      {"[t.nothing()]", "[undefined]\n"},
  };
  RunSteps(steps);
}

// Only real arrays are taken; typed arrays and objects with a length are refused. A hole reads as
// undefined and so fails as a non-number. Unlike the plain number reader, the vector and point
// readers refuse NaN and infinity. The array that comes back is a new one, so a script can change
// it without touching its argument.
TEST_F(CallTest, CoordinateReadersTakePlainArraysOfNumbers) {
  const Step steps[] = {
      {"[t.vector([1, 2, 3]), t.point([-1.5, 0, 1e300])]", "[[1, 2, 3], [-1.5, 0, 1e+300]]\n"},
      {"const v = [1, 2, 3]; t.vector(v) !== v", "true\n"},
      {"t.vector([1, 2])", "TypeError: Expected three coordinates", true},
      {"t.point([1, 2, 3, 4])", "TypeError: Expected three coordinates", true},
      {"t.vector([1, 2, NaN])", "RangeError: Coordinates must be finite", true},
      {"t.point([Infinity, 2, 3])", "RangeError: Coordinates must be finite", true},
      {"t.vector(new Float64Array(3))", "TypeError: Expected a Point3d, Vector3d, or array of three numbers", true},
      {"t.vector({ x: 1, y: 2, z: 3 })", "TypeError: Expected a Point3d, Vector3d, or array of three numbers", true},
      {"t.vector({ length: 3, 0: 1, 1: 2, 2: 3 })",
       "TypeError: Expected a Point3d, Vector3d, or array of three numbers", true},
      {"t.vector()", "TypeError: Expected a Point3d, Vector3d, or array of three numbers", true},
      {"t.vector([1, '2', 3])", "TypeError: Coordinates must be numbers", true},
      {"t.vector([1, , 3])", "TypeError: Coordinates must be numbers", true},
      // What an element's getter throws reaches the script unchanged.
      {"t.vector(Object.defineProperty([1, 2, 3], 1, { get() { throw new Error('getter') } }))", "Error: getter", true},
      {"t.numbers([1, 2, 3, 4], 4)", "\"1,2,3,4\"\n"},
      {"t.numbers([1, 2, 3], 4)", "TypeError: Expected a Transformation", true},
      {"t.numbers([1, 2], 3)", "TypeError: Expected three coordinates", true},
      {"t.numbers('1234', 4)", "TypeError: Expected a Point3d, Vector3d, or array of three numbers", true},
  };
  RunSteps(steps);
}

// Twelve numbers form three rows of four. With 1 to 12 the rows begin with 1, 5 and 9, which is
// the image of the x axis, and end with 4, 8 and 12, which is the translation. Non-finite entries
// pass here, though a point list refuses them. An empty list is fine for both list readers.
// Passing m itself as a list fails because its first element is a number and not a matrix. A Set
// of points is refused although it can be iterated.
TEST_F(CallTest, TransformationsReadAndMakeTheMatrixRowByRow) {
  const Step steps[] = {
      {"const m = [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12]; JSON.stringify(t.transformation(m)) === JSON.stringify(m)",
       "true\n"},
      // Each row holds one coordinate of the three axis images, then of the translation.
      {"[t.xAxis(m), t.translation(m)]", "[[1, 5, 9], [4, 8, 12]]\n"},
      {"t.translation([1, 0, 0, NaN, 0, 1, 0, 0, 0, 0, 1, Infinity])", "[NaN, 0, Infinity]\n"},
      {"t.transformation(m.slice(1))", "TypeError: Expected a Transformation", true},
      {"t.transformation('not an array')", "TypeError: Expected a Transformation", true},
      {"t.transformation([...m.slice(1), '1'])", "TypeError: Coordinates must be numbers", true},
      {"[t.transformations([m, m]), t.transformations([])]", "[2, 0]\n"},
      {"t.transformations(m)", "TypeError: Expected a Transformation", true},
      {"t.transformations({ 0: m, length: 1 })", "TypeError: Expected an array of Transformations", true},
      {"t.points([[0, 0, 0], [1, 2.5, 3]])", "\"0,0,0;1,2.5,3\"\n"},
      {"t.points([])", "\"\"\n"},
      {"t.points([[0, 0, 0], [1, 2]])", "TypeError: Expected three coordinates", true},
      {"t.points([[0, 0, NaN]])", "RangeError: Coordinates must be finite", true},
      {"t.points(new Set([[0, 0, 0]]))", "TypeError: Expected an iterable of points", true},
  };
  RunSteps(steps);
}

// The clamped array turns 300 into 255 and -5 into 0 before the reader sees them, hence "ff 00".
// Taking .buffer from a subarray drops the view's offset, so all three bytes appear. Empty inputs
// give no bytes and no error.
TEST_F(CallTest, BytesComeFromUint8ArraysAndArrayBuffers) {
  const Step steps[] = {
      {"t.bytes(new Uint8Array(0))", "\"\"\n"},
      {"t.bytes(new Uint8Array([1, 2, 255]))", "\"01 02 ff\"\n"},
      // A view gives the bytes it views, not its whole buffer.
      {"t.bytes(new Uint8Array([1, 2, 3, 4]).subarray(1, 3))", "\"02 03\"\n"},
      {"t.bytes(new Uint8ClampedArray([300, -5]))", "\"ff 00\"\n"},
      {"t.bytes(new Uint8Array([5, 6, 7]).subarray(1).buffer)", "\"05 06 07\"\n"},
      {"t.bytes(new ArrayBuffer(0))", "\"\"\n"},
      {"t.bytes(new DataView(new ArrayBuffer(2)))", "TypeError: Expected a Uint8Array or ArrayBuffer", true},
      {"t.bytes(new Float32Array(1))", "TypeError: Expected a Uint8Array or ArrayBuffer", true},
      {"t.bytes([1, 2])", "TypeError: Expected a Uint8Array or ArrayBuffer", true},
      {"t.bytes('ab')", "TypeError: Expected a Uint8Array or ArrayBuffer", true},
  };
  RunSteps(steps);
}

// Identity matters here: the script must get the same function object back and not a wrapper.
// Classes and built-in functions count as functions too.
TEST_F(CallTest, FunctionsAreHandedBackAsTheyCame) {
  const Step steps[] = {
      {"const f = () => 1; const C = class {}; [t.function(f) === f, t.function(C) === C, t.function(Math.max)(1, 2)]",
       "[true, true, 2]\n"},
      {"t.function({})", "TypeError: Expected a function", true},
      {"t.function()", "TypeError: Expected a function", true},
  };
  RunSteps(steps);
}

// Elements come in the order edge, edge, group, guide. Numbers that nobody adopts are freed when
// an input ends, and the last one freed is reused first, so after 0, 1, 2, 3 the same four
// elements get 3, 2, 1, 0. The number 4 is refused because no more than four slots were ever used.
// Adding a step that makes entities can change the numbers expected after it.
TEST_F(CallTest, EntityNumbersNameOneEntityWhileTheirSlotIsInUse) {
  const Step steps[] = {
      // A fresh engine numbers the root's elements from 0 (the guide after the drawing elements); one entity keeps
      // one number within the entry.
      {"const all = () => t.contextElements(t.rootContext()); const e = all();\n"
       "[e, all(), t.rootGuide(), t.entity(e[2]), t.entities([e[2], e[0]])]",
       "[[0, 1, 2, 3], [0, 1, 2, 3], 3, 2, [2, 0]]\n"},
      // A fraction is dropped.
      {"all(); [t.ref(2.7) === t.ref(2), t.handle(2.7) === t.ref(2)]", "[true, true]\n"},
      {"t.ref(-1)", "TypeError: Expected a Quarvel entity", true},
      {"t.ref(4)", "TypeError: Expected a Quarvel entity", true},
      {"t.ref(NaN)", "TypeError: Expected a Quarvel entity", true},
      {"t.ref('0')", "TypeError: Expected a Quarvel entity", true},
      {"t.entities(0)", "TypeError: Expected an iterable of entities", true},
      {"t.entities(['x', 0])", "TypeError: Expected a Quarvel entity", true},
      // The entry that made them is over and nothing adopted them: the numbers are free.
      {"t.entity(0)", "ReferenceError: Entity belongs to a document that is no longer open", true},
      // Freed in ascending order, so the most recently freed number is taken first.
      {"all()", "[3, 2, 1, 0]\n"},
      {"t.adopt(t.rootGuide())", "", false},
  };
  RunSteps(steps);
  // In the adopting input the guide was the first entity to need a number and took 3 from the top
  // of the free ones. Adoption keeps that slot in use, so a later input finds the guide under 3
  // again.
  const Step after[] = {
      {"[t.rootGuide(), t.entity(3)]", "[3, 3]\n"},
  };
  RunSteps(after);
}

// The guide g is adopted inside operation A, and the throw then rolls A back, so its number
// outlives its entity. Operation B adds two more guides that could take the place of the lost one.
// If the model reused its identity, g would quietly name one of them; instead it must still read
// as deleted.
TEST_F(CallTest, AnEntityOfARolledBackOperationStaysDeletedWhenLaterOnesCreateEntities) {
  const Step steps[] = {
      {"let g; try { quarvel.activeModel.operation('A', () => { g = t.addGuide(1); t.adopt(g); throw 'undo'; }) } "
       "catch (e) {}; typeof g",
       "\"number\"\n"},
      {"quarvel.activeModel.operation('B', () => { t.addGuide(2); t.addGuide(3); }); t.handle(g) === t.ref(g)",
       "true\n"},
      {"t.entity(g)", "ReferenceError: Entity has been deleted", true},
  };
  RunSteps(steps);
}

// The three readers check more and more. The reference reader wants only a slot in use, the handle
// reader also wants the leased document to be the entity's own, and the entity reader also wants
// the entity to exist. An erased guide therefore fails only the last, and a replaced document
// fails the handle reader while the reference still reads.
TEST_F(CallTest, AnErasedEntityResolvesAsAHandleOnly) {
  const Step before[] = {
      {"const g = t.rootGuide(); t.adopt(g); g", "0\n"},
  };
  RunSteps(before);
  EraseGuide();
  const Step after[] = {
      {"t.handle(g) === t.ref(g)", "true\n"},
      {"t.entity(g)", "ReferenceError: Entity has been deleted", true},
      {"t.entities([g])", "ReferenceError: Entity has been deleted", true},
  };
  RunSteps(after);
  // The replacement is an empty document run by the same engine, so g and its adopted slot are
  // still there while the lease names another document.
  document::Document replacement{model::Model(), {}};
  const Step replaced[] = {
      {"t.handle(g)", "ReferenceError: Entity belongs to a document that is no longer open", true},
      {"typeof t.ref(g)", "\"number\"\n"},
  };
  RunSteps(replacement, replaced);
}

// Both contexts are adopted in the input that makes them, so the numbers 0 and 1 hold in the runs
// that follow. A number that names no context has its own message, while a string already fails in
// the number reader.
TEST_F(CallTest, ContextNumbersAreCheckedAgainstTheLeasedDocument) {
  const Step before[] = {
      {"const root = t.rootContext(); const inner = t.groupContext(); t.adoptContext(root); t.adoptContext(inner);"
       "[t.context(root), t.context(inner)]",
       "[0, 1]\n"},
      {"t.context(-1)", "TypeError: Unknown drawing context", true},
      {"t.context(2)", "TypeError: Unknown drawing context", true},
      {"t.context(NaN)", "TypeError: Unknown drawing context", true},
      {"t.context('0')", "TypeError: Expected a number", true},
  };
  RunSteps(before);
  // Taking the drawing back removes the group and its definition with it.
  ASSERT_TRUE(document_.GetMutableModel().Undo().has_value());
  // The root context survives the undo because it belongs to the model itself. The inner one keeps
  // its number, but the drawing behind it is gone, so it reports that it has expired.
  const Step after[] = {
      {"t.context(root)", "0\n"},
      {"t.context(inner)", "ReferenceError: Drawing context has expired", true},
  };
  RunSteps(after);
  document::Document replacement{model::Model(), {}};
  // The root number was valid a moment ago and the new document has a root too, yet the number
  // must not carry over to it.
  const Step replaced[] = {
      {"t.context(root)", "ReferenceError: Drawing context belongs to a document that is no longer open", true},
  };
  RunSteps(replacement, replaced);
}

// Ending an operation with something other than a boolean refuses it and rolls the operation back, so the run can
// begin its next one.
TEST_F(CallTest, AnOperationEndedWithANonBooleanIsRolledBackAndTheNextOneBegins) {
  const Step steps[] = {
      {"t.startOperation('A'); t.addGuide(1); let refused; try { t.endOperation('yes') } catch (e) { refused = "
       "String(e) }"
       "t.startOperation('B'); t.addGuide(2); t.endOperation(true); refused",
       "\"TypeError: Expected a boolean\"\n"},
  };
  RunSteps(steps);
  // The two guides are the one drawn in SetUp and the one from B. A third would mean that the
  // guide of the refused operation A had stayed.
  EXPECT_EQ(document_.GetModel().GetRootEntities().GetGuides().size(), 2u);
}

// A restriction with an empty reason does not restrict, and one with a reason makes that reason
// the error message. Restrictions end with the input that set them, so each step sets its own.
// Restricting and then closing the model reports the restriction, which shows the order of the two
// checks. Once the model is closed even readOnly throws, since it cannot answer without a lease.
TEST_F(CallTest, WriteAccessFollowsTheLeaseAndTheCurrentRestriction) {
  const Step steps[] = {
      {"[t.readOnly(), t.write()]", "[false, \"wrote\"]\n"},
      // A read-only lease refuses writes even inside an open operation.
      {"let refused; quarvel.activeModel.operation('Try', () => {\n"
       "  t.setLeaseReadOnly(true);\n"
       "  try { t.write() } catch (error) { refused = [error.name, t.readOnly()] }\n"
       "  t.setLeaseReadOnly(false);\n"
       "}); refused",
       "[\"ModelError\", true]\n"},
      {"t.restrict(''); [t.readOnly(), t.write()]", "[false, \"wrote\"]\n"},
      {"t.restrict('Only reading here'); t.readOnly()", "true\n"},
      {"t.restrict('Only reading here'); t.write()", "ModelError: Only reading here", true},
      // Every entry begins without a restriction.
      {"[t.readOnly(), t.write()]", "[false, \"wrote\"]\n"},
      // The restriction is checked before the lease.
      {"t.restrict('Restricted'); t.closeModel(); t.write()", "ModelError: Restricted", true},
      {"t.closeModel(); t.rootContext()", "ReferenceError: The model this work was started in is no longer open", true},
      {"t.closeModel(); t.readOnly()", "ReferenceError: The model this work was started in is no longer open", true},
      // The closed-model flag belongs to the entry that set it.
      {"typeof t.rootContext()", "\"number\"\n"},
  };
  RunSteps(steps);
  // Here the whole run is opened for reading and no restriction is set, so the refusal carries the
  // general message instead of a reason given by a script.
  const Step read_only[] = {
      {"t.readOnly()", "true\n"},
      {"t.write()",
       "ModelError: Listeners, isEnabled, isChecked and draw functions only read the model and the selection; edit "
       "them in a command, or in a draw when a widget reports a change",
       true},
  };
  RunSteps(read_only, DocumentAccess::kRead);
}

}  // namespace
}  // namespace scripting
