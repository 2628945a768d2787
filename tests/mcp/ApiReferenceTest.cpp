/*
 * Feeds declaration texts to the reference search and compares whole answers, so wording, order
 * and blank lines are all pinned. Most cases share one fixture file, while the budget and
 * missing-namespace cases build their text in code. An empty query gives the list of names; other
 * queries go from an exact name or member to words in names and then comments. The last test runs
 * the same search on the text built into the program.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "mcp/ApiReference.h"

namespace {

// A small declaration file in the layout of the program's own, with CR LF line ends.
std::string ReadFixture() {
  // Binary mode keeps the CR LF pairs. The expected answers hold plain LF, so the search has to
  // convert them.
  std::ifstream file(QUARVEL_MCP_TEST_DATA "/declarations.d.ts", std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Starts with the quotation mark that closes the query, so a case joins it directly to the query
// text.
constexpr char kNoMatch[] = "\". Call api_reference without a query for the list of declarations.";

TEST(ApiReference, OverviewListsEachTopLevelNameOnce) {
  // Model is declared as a class and as a namespace but gets one line, from the class. Link tags
  // shrink to their target's name, and an entry without a summary ends after its name.
  const std::string expected =
      "/**\n * Sample declarations for the reference search.\n */\n"
      "\nDeclarations in the quarvel namespace. Call api_reference with a name, such as Model or Model.operation, for "
      "the full declaration, or with a word to search names and comments.\n\n"
      "- class Point3d: A point in model space, in metres.\n"
      "- class Model: The open model; see Selection.\n"
      "- interface Selection: What is selected, such as faces.\n"
      "- function inches: Converts inches to metres.\n"
      "- type Units\n"
      "- const faceLimit: Faces and edges.\n";
  EXPECT_EQ(mcp::ApiReference(ReadFixture(), ""), expected);
  // A query of blanks counts as empty.
  EXPECT_EQ(mcp::ApiReference(ReadFixture(), " \t "), expected);
}

TEST(ApiReference, AnswersQueriesPhaseByPhase) {
  // Each answer also proves what was left out. The comment on Selection holds "faces" too, but
  // Selection has members, so only faceLimit comes back. Blanks around a query are trimmed, while
  // its case survives in the refusal.
  const std::pair<const char*, std::string> cases[] = {
      // A member of a declaration, the declaration named as written.
      {"model.OPERATION",
       "// Model\n/**\n * Runs the body as one undo step.\n */\noperation(name: string, body: () => void): void;\n"},
      // A bracketed member name holding a dot is found through the name words.
      {"Symbol.iterator", "// Point3d\n[Symbol.iterator](): Iterator<number>;\n"},
      // A camel-case hump starts a word; the middle of a lower-case word does not.
      {"To", "// Point3d\n/** The distance to {@link Point3d other point}. */\ndistanceTo(other: Point3d): number;\n"},
      {"anceTo", std::string("No declarations match \"anceTo") + kNoMatch},
      // Comments count for declarations without members only.
      {"faces", "/** Faces and edges. */\nconst faceLimit: number;\n"},
      {"open", std::string("No declarations match \"open") + kNoMatch},
      {"  Nothing Here ", std::string("No declarations match \"Nothing Here") + kNoMatch},
      // Declarations after the namespace's closing line are never indexed.
      {"afterNamespace", std::string("No declarations match \"afterNamespace") + kNoMatch},
  };
  const std::string declarations = ReadFixture();
  for (const auto& [query, answer] : cases) EXPECT_EQ(mcp::ApiReference(declarations, query), answer) << query;
}

TEST(ApiReference, ExactNameReturnsEveryDeclarationOfThatName) {
  // An exact name ignores case and returns whole declarations in full, with tags such as @remarks
  // that the list drops.
  const std::string answer = mcp::ApiReference(ReadFixture(), "MODEL");
  const std::string class_text =
      "/**\n * The open model; see {@link Selection}.\n * @remarks Not read.\n */\nexport class Model {\n  /**\n   * "
      "Runs "
      "the body as one undo step.\n   */\n  operation(name: string, body: () => void): void;\n  readonly selection: "
      "Selection;\n}\n";
  const std::string namespace_text =
      "/** Helpers around the model. */\nnamespace Model {\n  function operation(name: string): void;\n}\n";
  EXPECT_EQ(answer, class_text + "\n" + namespace_text);
}

TEST(ApiReference, KeepsToItsBudgetAndCountsWhatItLeftOut) {
  std::string declarations = "declare namespace quarvel {\n";
  // Numbers 10 to 39 have two digits each, so all thirty pieces are equally long: 13 bytes of
  // comment line, 15 up to the opening quote, 1,969 of filler and 3 to close make 2,000.
  for (int k = 10; k < 40; ++k) {
    declarations += "  /** Item. */\n  const item" + std::to_string(k) + ": \"" + std::string(1969, 'x') + "\";\n\n";
  }
  declarations += "}\n";
  const std::string answer = mcp::ApiReference(declarations, "item");
  // Pieces of 2,000 bytes, each after an empty line: nineteen fit in 40,000 bytes.
  EXPECT_EQ(answer.size(), 19 * 2001 - 1 + std::string("\n11 more matches left out; narrow the query.\n").size());
  EXPECT_TRUE(answer.starts_with("/** Item. */\nconst item10:"));
  EXPECT_TRUE(answer.ends_with("xx\";\n\n11 more matches left out; narrow the query.\n"));
  // Nineteen pieces with their separators take 38,018 bytes and a twentieth would reach 40,019.
  // item28 is therefore the last one in, and 30 - 19 = 11 are counted as left out.
  EXPECT_TRUE(answer.contains("const item28:"));
  EXPECT_FALSE(answer.contains("const item29:"));
}

TEST(ApiReference, NeedsTheNamespace) {
  // The second text does declare f and the third has the namespace without "declare"; both are
  // refused like an empty text.
  for (const char* text : {"", "declare function f(): void;\n", "namespace quarvel {\n}\n"}) {
    EXPECT_EQ(mcp::ApiReference(text, "f"), "The scripting API declarations are unavailable in this build.") << text;
  }
}

TEST(ApiReference, MatchesAtWordStarts) {
  // A word starts at the beginning, after a dot or at a camel-case hump. The "to" inside
  // "constructor" is no start, and "$" counts as part of the word. An empty query matches.
  const struct {
    const char* text;
    const char* query;
    bool matches;
  } cases[] = {
      {"distanceTo", "to", true}, {"constructor", "to", false}, {"a.to", "to", true}, {"x", "", true},
      {"ab", "abc", false},       {"$to", "to", false},         {"ToTo", "to", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(mcp::MatchesAtWordStart(c.text, c.query), c.matches) << c.text << " " << c.query;
}

TEST(ApiReference, ReadsTheProgramsOwnDeclarations) {
  const std::string_view declarations = mcp::ApiDeclarationsText();
  ASSERT_FALSE(declarations.empty());
  EXPECT_TRUE(mcp::ApiReference(declarations, "").contains("\n- class Model"));
  EXPECT_TRUE(mcp::ApiReference(declarations, "Model.operation").starts_with("// Model\n"));
}

}  // namespace
