/*
 * Checks how a key argument such as "ctrl+z" becomes one key and a list of modifiers, mostly
 * through PrepareCall, the path a tool call takes from its JSON arguments to a request. The
 * modifier names are tested alone first, then accepted chords, then refusals with their exact
 * messages. The last test sets the key tool, which sorts and drops repeats, against mouse_click,
 * which does not.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ToolCallSupport.h"
#include "mcp/KeyChords.h"

namespace {

using Strings = std::vector<std::string>;

// The end of each refusal about an unknown modifier, listing the canonical names with their
// aliases.
constexpr char kHint[] = "shift, control (ctrl), alt (option) or super (command, cmd, meta)";

TEST(KeyChords, CanonicalModifierNames) {
  // Case is ignored but blanks are not trimmed, so "ctrl " is unknown. An empty result means no
  // modifier.
  const std::pair<const char*, const char*> cases[] = {
      {"shift", "shift"}, {"CTRL", "control"}, {"Option", "alt"}, {"meta", "super"},
      {"cmd", "super"},   {"hyper", ""},       {"", ""},          {"ctrl ", ""},
  };
  for (const auto& [name, canonical] : cases) EXPECT_EQ(mcp::CanonicalModifier(name), canonical) << name;
}

TEST(KeyChords, SplitsChordsIntoModifiersAndAKey) {
  // A plus sign separates only when something stands before it, so "+a" stays one key, while
  // "ctrl++" is control with the plus key. Modifiers from the chord and from the argument are
  // merged under canonical names, sorted, and listed once. The key keeps its case, and a lone
  // "shift" is a key.
  const struct {
    const char* arguments;
    const char* key;
    Strings modifiers;
  } cases[] = {
      {R"({"key": "ctrl+z"})", "z", {"control"}},
      {R"({"key": "Ctrl+Shift+Z"})", "Z", {"control", "shift"}},
      {R"({"key": "shift+ctrl+x", "modifiers": ["alt"]})", "x", {"alt", "control", "shift"}},
      {R"({"key": "cmd+meta+k", "modifiers": ["super"]})", "k", {"super"}},
      {R"({"key": "a"})", "a", {}},
      {R"({"key": "+"})", "+", {}},
      {R"({"key": "+a"})", "+a", {}},
      {R"({"key": "++"})", "+", {}},
      {R"({"key": "ctrl++"})", "+", {"control"}},
      {R"({"key": "shift++"})", "+", {"shift"}},
      {R"({"key": "shift"})", "shift", {}},
      {R"({"key": "x", "modifiers": ["ctrl", "control"]})", "x", {"control"}},
  };
  for (const auto& c : cases) {
    const auto request = mcp::testing::PrepareCall("key", c.arguments);
    ASSERT_TRUE(request) << c.arguments << ": " << request.error();
    EXPECT_EQ(request->key, c.key) << c.arguments;
    EXPECT_EQ(request->modifiers, c.modifiers) << c.arguments;
  }
}

TEST(KeyChords, RefusesChordsWithoutModifiersOrKey) {
  // In "ctrl++a" the name between the two plus signs is empty and is refused as a modifier.
  // "ctrl+" ends after its separator, so no key is left.
  const std::pair<const char*, std::string> cases[] = {
      {"+++", std::string("`+` in `+++` is not a modifier; use ") + kHint},
      {"a+b", std::string("`a` in `a+b` is not a modifier; use ") + kHint},
      {"ctrl++a", std::string("`` in `ctrl++a` is not a modifier; use ") + kHint},
      {"ctrl+", "`ctrl+` names no key after its modifiers"},
  };
  for (const auto& [key, message] : cases) {
    const auto request = mcp::testing::PrepareCall("key", std::string(R"({"key": ")") + key + "\"}");
    ASSERT_FALSE(request) << key;
    EXPECT_EQ(request.error(), message);
  }
}

TEST(KeyChords, KeyStatesAndClickModifiersKeepRepeats) {
  // A call without a state is a full press.
  const std::pair<const char*, mcp::KeyAction> states[] = {
      {R"({"key": "a"})", mcp::KeyAction::kPress},
      {R"({"key": "a", "state": "down"})", mcp::KeyAction::kDown},
      {R"({"key": "a", "state": "up"})", mcp::KeyAction::kUp},
  };
  for (const auto& [arguments, action] : states)
    EXPECT_EQ(mcp::testing::PrepareCall("key", arguments)->key_action, action);
  // A click keeps the names as given, each mapped; only the key tool sorts and drops repeats.
  const auto click = mcp::testing::PrepareCall("mouse_click", R"({"x": 0, "y": 0, "modifiers": ["ctrl", "control"]})");
  ASSERT_TRUE(click);
  EXPECT_EQ(click->modifiers, (Strings{"control", "control"}));
}

}  // namespace
