// The api_reference tool's search over the scripting API's TypeScript declarations: an overview without a query,
// a declaration or member by name, or a word searched in names and then in comments. The reader is made for the
// layout of the program's own declaration file (two spaces per level, a doc comment before each declaration); it
// is not a TypeScript parser.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace mcp {

struct DeclarationEntry {
  // As written; for a member named by a bracketed expression, the text in the brackets (Symbol.iterator).
  std::string name;
  // The declaration keyword of a top-level entry; empty for members.
  std::string kind;
  // The enclosing declaration's name; empty at the top level.
  std::string parent;
  // The comment and declaration lines, each with the level's indentation removed and ended by "\n".
  std::string text;
  // The comment's first sentence.
  std::string summary;
  std::vector<DeclarationEntry> members;
};

inline constexpr std::array<std::string_view, 8> kDeclarationModifiers = {"export",   "declare", "abstract", "static",
                                                                          "readonly", "async",   "get",      "set"};
inline constexpr std::array<std::string_view, 9> kDeclarationKinds = {"class", "interface", "type", "function", "const",
                                                                      "let",   "var",       "enum", "namespace"};

// The declaration text the program carries about its scripting API.
[[nodiscard]] std::string_view ApiDeclarationsText();
// The answer to one query; never fails, keeps nothing between calls.
[[nodiscard]] std::string ApiReference(std::string_view declarations, std::string_view query);
// The declarations of lines [first, end) at the given indentation.
[[nodiscard]] std::vector<DeclarationEntry> ParseDeclarations(const std::vector<std::string_view>& lines, size_t first,
                                                              size_t end, size_t indentation,
                                                              const std::string& parent);
// "// " and the parent's name on a line of its own, then the member's text.
[[nodiscard]] std::string FormatMemberDeclaration(const DeclarationEntry& entry);
// Whether the lower-case query starts a word or a camel-case hump of the text.
[[nodiscard]] bool MatchesAtWordStart(std::string_view text, std::string_view lower_query);

}  // namespace mcp
