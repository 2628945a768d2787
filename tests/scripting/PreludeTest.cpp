/*
 * Checks what scripts find in the global environment before they add anything: array and base64
 * members, the quarvel namespace, and the way the console formats values. Most cases are tables of
 * an expression and its expected text, run through Evaluate, which turns a thrown error into text
 * as well, so one column covers results and refusals. The last test uses RunText instead, because
 * it needs an engine that has not yet touched the namespace, and its scripts print for themselves.
 */
#include <gtest/gtest.h>

#include "ScriptFixture.h"

namespace scripting {
namespace {

using testing::ScriptFixture;

class PreludeTest : public ScriptFixture {
 protected:
  // What the expression formats to on the console.
  std::string Evaluate(std::string_view expression) {
    const RunResult result = Console(expression);
    // Keeps the first line of the message only, so whatever follows it need not be matched.
    // Without a line break find gives npos, and substr then keeps the whole message.
    if (!result) return "threw " + result.error().message.substr(0, result.error().message.find('\n'));
    return Printed();
  }
  // What the last run printed, without the final line break.
  std::string Printed() const {
    // A copy, so that removing the line break leaves the runtime's own output as it was.
    std::string output = runtime_->Output();
    // Removes one break at most: empty output stays empty, and breaks between lines stay, as in
    // "TypeError\nfunction".
    if (output.ends_with('\n')) output.pop_back();
    return output;
  }
};

// Negative indexes count from the end: with(-1, 9) on three elements writes index 2, while with(3,
// 9) is out of range. Typed arrays keep their element type, so 300 stored in a Uint8Array becomes
// 300 - 256 = 44. The Object.keys case expects 0 because an enumerable addition to a prototype
// would show up in every for-in loop over an array.
TEST_F(PreludeTest, ArrayMembersTheEngineLacks) {
  const struct {
    const char* expression;
    const char* value;
  } cases[] = {
      {"[1, 2, 3, 4].findLast((x) => x % 2 === 1)", "3"},
      {"[1, 2, 3, 4].findLastIndex((x) => x > 9)", "-1"},
      {"Array.prototype.findLast.call({length: 2, 0: 'a', 1: 'b'}, () => true)", "\"b\""},
      {"new Int16Array([5, -1, 7]).findLast((x) => x < 0)", "-1"},
      {"const s = [3, 1, 2]; [s.toSorted(), s]", "[[1, 2, 3], [3, 1, 2]]"},
      {"[1, 2, 3].toReversed()", "[3, 2, 1]"},
      {"[1, 2, 3, 4].toSpliced(1, 2, 'x')", "[1, \"x\", 4]"},
      {"[1, 2, 3].toSpliced(-1)", "[1, 2]"},
      {"[1, 2, 3].with(-1, 9)", "[1, 2, 9]"},
      {"[1, 2, 3].with(3, 9)", "threw RangeError: Invalid index"},
      {"Array.from(new Uint8Array([3, 1, 2]).toSorted())", "[1, 2, 3]"},
      {"Array.from(new Uint8Array([1, 2]).with(0, 300))", "[44, 2]"},
      {"Object.keys(Array.prototype).length + Object.keys(Uint8Array.prototype).length", "0"},
      {"[].findLast(1)", "threw TypeError: 1 is not a function"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.expression);
    // An EXPECT, so one wrong value does not hide the cases after it.
    EXPECT_EQ(Evaluate(test.expression), test.value);
  }
}

// The bytes 251, 255 are chosen because their six-bit groups are 62, 63 and 60, and 62 and 63 are
// the two digits in which the alphabets differ: "+/8=" against "-_8=". In 'Zm9=' the last digit is
// 61, binary 111101, whose two low bits belong to no byte; strict decoding refuses them because
// they are not zero, and loose decoding drops them. 'Zm8' ends in 60, whose low bits are zero, so
// only its missing padding can be refused.
TEST_F(PreludeTest, Base64BothWays) {
  const struct {
    const char* expression;
    const char* value;
  } cases[] = {
      {"new Uint8Array([]).toBase64()", "\"\""},
      {"new Uint8Array([102]).toBase64()", "\"Zg==\""},
      {"new Uint8Array([102, 111]).toBase64()", "\"Zm8=\""},
      {"new Uint8Array([102, 111, 111]).toBase64()", "\"Zm9v\""},
      {"new Uint8Array([251, 255]).toBase64()", "\"+/8=\""},
      {"new Uint8Array([251, 255]).toBase64({alphabet: 'base64url'})", "\"-_8=\""},
      {"new Uint8Array([251, 255]).toBase64({alphabet: 'base64url', omitPadding: true})", "\"-_8\""},
      {"Array.from(Uint8Array.fromBase64('Zm9v'))", "[102, 111, 111]"},
      {"Array.from(Uint8Array.fromBase64(' Zm 8=\\n'))", "[102, 111]"},
      {"Array.from(Uint8Array.fromBase64('Zm8'))", "[102, 111]"},
      {"Array.from(Uint8Array.fromBase64('-_8=', {alphabet: 'base64url'}))", "[251, 255]"},
      {"Uint8Array.fromBase64('-_8=')", "threw SyntaxError: Invalid base64 character"},
      {"Uint8Array.fromBase64('Zm8', {lastChunkHandling: 'strict'})", "threw SyntaxError: Missing base64 padding"},
      {"Uint8Array.fromBase64('Zm9=', {lastChunkHandling: 'strict'})",
       "threw SyntaxError: Extra bits in the last base64 chunk"},
      {"Array.from(Uint8Array.fromBase64('Zm9=', {lastChunkHandling: 'loose'}))", "[102, 111]"},
      {"Array.from(Uint8Array.fromBase64('Zm9vYg', {lastChunkHandling: 'stop-before-partial'}))", "[102, 111, 111]"},
      {"Uint8Array.fromBase64('Z')", "threw SyntaxError: Incomplete base64 chunk"},
      {"Uint8Array.fromBase64('Zg=')", "threw SyntaxError: Incomplete base64 padding"},
      {"Uint8Array.fromBase64('Zg==Zg==')", "threw SyntaxError: Unexpected data after base64 padding"},
      {"Uint8Array.fromBase64('Zg', {alphabet: 'hex'})",
       "threw TypeError: alphabet must be \"base64\" or \"base64url\""},
      {"btoa('foo')", "\"Zm9v\""},
      {"atob('Zm9v')", "\"foo\""},
      {"atob(' Zg = = ')", "\"f\""},
      {"btoa('\\u0100')", "threw InvalidCharacterError: The string contains characters outside of the Latin1 range"},
      {"atob('Z')", "threw InvalidCharacterError: The string to be decoded is not correctly encoded"},
      {"Object.keys(globalThis).includes('atob')", "false"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.expression);
    EXPECT_EQ(Evaluate(test.expression), test.value);
  }
}

// The first case asks for strict mode itself, since sloppy code would ignore the assignment to a
// read-only global without throwing. Replacing `console` must not stop results from being printed:
// that case still shows 5, and the one after it still prints its array.
TEST_F(PreludeTest, NamespaceAndFormatter) {
  const struct {
    const char* expression;
    const char* value;
  } cases[] = {
      {"'use strict'; try { quarvel = 1 } catch (e) { e.name }", "\"TypeError\""},
      {"Object.isFrozen(quarvel) && !Object.keys(globalThis).includes('quarvel')", "true"},
      {"new quarvel.ModelError('refused').toString()", "\"ModelError: refused\""},
      {"Object.keys(new quarvel.ModelError('x'))", "[]"},
      {"const cyclic = {}; cyclic.self = cyclic; cyclic", "[object Object]"},
      {"({a: 1, b: [2]})", "{\"a\":1,\"b\":[2]}"},
      {"new Set([1, 'a'])", "Set {1, \"a\"}"},
      {"console = 5; console", "5"},
      // No WebAssembly is offered, by any name.
      {"[typeof WebAssembly, 'WebAssembly' in globalThis, Object.getOwnPropertyNames(globalThis).filter((n) => "
       "/wasm|webassembly/i.test(n)).length]",
       "[\"undefined\", false, 0]"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.expression);
    EXPECT_EQ(Evaluate(test.expression), test.value);
  }
}

// The namespace is made as code first reaches the global `quarvel`, by whichever way it reaches it, and is then the
// same fixed property it always was. Each case runs in an engine of its own, where nothing has made it yet.
TEST_F(PreludeTest, NamespaceMadeOnFirstUse) {
  // Assigning to the fixed property and deleting it throw in strict code only, so the expected
  // TypeErrors also rely on RunText running its source as strict code.
  const struct {
    const char* script;
    const char* output;
  } cases[] = {
      {"console.log(Object.getOwnPropertyNames(globalThis).includes('quarvel'))", "true"},
      {"console.log(Object.keys(globalThis).includes('quarvel'))", "false"},
      {"console.log('quarvel' in globalThis, typeof quarvel)", "true object"},
      {"const d = Object.getOwnPropertyDescriptor(globalThis, 'quarvel');\n"
       "console.log(d.writable, d.enumerable, d.configurable, Object.isFrozen(d.value), d.value === quarvel)",
       "false false false true true"},
      {"try { globalThis.quarvel = 1 } catch (e) { console.log(e.name) }", "TypeError"},
      {"try { Object.defineProperty(globalThis, 'quarvel', { value: 1 }) } catch (e) { console.log(e.name) }\n"
       "console.log(typeof quarvel.Model)",
       "TypeError\nfunction"},
      {"try { delete globalThis.quarvel } catch (e) { console.log(e.name) }\nconsole.log(typeof quarvel)",
       "TypeError\nobject"},
      {"console.log(quarvel.activeModel.entities.length, quarvel.activeModel === quarvel.activeModel)", "0 true"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.script);
    const RunResult result = RunText(test.script);
    // Stops here on a failed run, whose output would say nothing about the case.
    ASSERT_TRUE(result) << result.error().message;
    EXPECT_EQ(Printed(), test.output);
  }
}

}  // namespace
}  // namespace scripting
