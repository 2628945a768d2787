// The api_reference tool's search over the scripting API's declarations.
#include "mcp/ApiReference.h"

#include <algorithm>
#include <optional>
#include <ranges>

#include "detail/NameTables.h"
#include "foundation/text/AsciiCase.h"
#include "mcp/ReferenceDocuments.h"

namespace mcp {
namespace {

// Cuts a TypeScript declaration text into a tree of declarations with their comments, and answers
// a query from that tree as plain text. ApiReference is the entry point: it splits the text into
// lines, finds the namespace block and has ParseDeclarations build the entries, which recurses
// into bodies for members. An empty query then yields the list of names with summaries, any other
// query a search that widens in stages until one finds something. The parser relies on layout, two
// spaces per level, rather than on a full grammar. Nothing is kept between calls, so the text is
// parsed anew for each.
constexpr std::string_view kUnavailable = "The scripting API declarations are unavailable in this build.";
constexpr std::string_view kOverviewIntro =
    "\nDeclarations in the quarvel namespace. Call api_reference with a name, such as Model or Model.operation, for "
    "the full declaration, or with a word to search names and comments.\n\n";
// The search's answer stays under this; the first piece is kept whole.
constexpr size_t kAnswerBudget = 40000;

// Compares characters directly, so the bytes of a multi-byte character, negative where char is
// signed, are just not spaces; std::isspace would need a cast first.
bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
bool IsIdentifier(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

// The '\0' for a blank line equals none of the ';', '}' and '{' that callers compare with.
char LastNonSpace(std::string_view line) {
  const std::string_view trimmed = Trim(line);
  return trimmed.empty() ? '\0' : trimmed.back();
}

// Counts spaces but not tabs. A line of nothing but spaces counts in full.
size_t LeadingSpaces(std::string_view line) {
  const size_t count = line.find_first_not_of(' ');
  return count == std::string_view::npos ? line.size() : count;
}

// Adds the line's brackets to the running depth; strings and comments do not count.
void ScanBrackets(std::string_view line, int& depth) {
  // The depth carries over from line to line through the reference, but an open string does not:
  // it ends with its line at the latest.
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"' || c == '\'' || c == '`') {
      for (++i; i < line.size() && line[i] != c; ++i) {
        // Steps over the escaped character, so an escaped quote does not end the string.
        if (line[i] == '\\') ++i;
      }
    } else if (line.substr(i, 2) == "//") {
      return;
    } else if (line.substr(i, 2) == "/*") {
      const size_t close = line.find("*/", i + 2);
      if (close == std::string_view::npos) return;
      // Leaves i on the closing slash; the loop's own increment moves past it.
      i = close + 1;
    } else if (c == '(' || c == '[' || c == '{') {
      ++depth;
    } else if (c == ')' || c == ']' || c == '}') {
      --depth;
    }
  }
}

// The declared name of a head, and its kind keyword at the top level.
void ReadHead(std::string_view head, bool top_level, DeclarationEntry& entry) {
  // Walks word by word: a modifier or kind keyword followed by a space is passed over, and the
  // first other word is the name. With "class" among the kinds, "class Model {" gives kind "class"
  // and name "Model".
  size_t pos = 0;
  while (pos < head.size()) {
    if (!IsIdentifier(head[pos])) {
      // An index signature is named by what stands between its brackets: "[key: string]: number"
      // gets the name "key: string".
      if (head[pos] == '[') {
        const size_t close = head.find(']', pos + 1);
        entry.name = std::string(head.substr(pos + 1, close == std::string_view::npos ? close : close - pos - 1));
      }
      return;
    }
    size_t end = pos;
    while (end < head.size() && IsIdentifier(head[end])) ++end;
    const std::string_view word = head.substr(pos, end - pos);
    const bool spaced = end < head.size() && head[end] == ' ';
    const bool modifier = std::ranges::find(kDeclarationModifiers, word) != kDeclarationModifiers.end();
    const bool kind = top_level && std::ranges::find(kDeclarationKinds, word) != kDeclarationKinds.end();
    // The space is required because a member may itself be called like a modifier; followed by
    // "(", ":" or "?", the word is the name.
    if (!spaced || (!modifier && !kind)) {
      entry.name = std::string(word);
      return;
    }
    if (kind) entry.kind = std::string(word);
    pos = end;
    while (pos < head.size() && IsSpace(head[pos])) ++pos;
  }
}

// Replaces each inline link by its label, or by its target when it has none.
void ReplaceInlineLinks(std::string& text) {
  constexpr std::string_view kOpener = "{@link ";
  // The search resumes at the same position, which ends because a replacement is shorter than the
  // link it replaces. "{@link Model the model}" becomes "the model", "{@link Model}" becomes
  // "Model". An unclosed link leaves the rest as it is.
  for (size_t start = text.find(kOpener); start != std::string::npos; start = text.find(kOpener, start)) {
    const size_t close = text.find('}', start + kOpener.size());
    if (close == std::string::npos) return;
    const std::string_view inner =
        Trim(std::string_view(text).substr(start + kOpener.size(), close - start - kOpener.size()));
    const size_t space = inner.find(' ');
    // Must be a copy: inner points into the text that the replace below rewrites.
    const std::string replacement(space == std::string_view::npos ? inner : Trim(inner.substr(space + 1)));
    text.replace(start, close + 1 - start, replacement);
  }
}

// Joins the comment's lines up to the first tag line, such as "@param", and returns the first
// sentence, or everything when no sentence end is found.
std::string Summary(const std::vector<std::string_view>& lines, size_t first, size_t end) {
  std::string description;
  for (size_t i = first; i < end; ++i) {
    std::string_view line = Trim(lines[i]);
    if (line.starts_with("/**")) line.remove_prefix(3);
    if (line.ends_with("*/")) line.remove_suffix(2);
    line = Trim(line);
    if (line.starts_with('*')) {
      line.remove_prefix(1);
      while (!line.empty() && IsSpace(line.front())) line.remove_prefix(1);
    }
    if (line.empty()) continue;
    if (line.front() == '@') break;
    if (!description.empty()) description += ' ';
    description += line;
  }
  // Done on the joined text, so a link broken across two comment lines is still recognised.
  ReplaceInlineLinks(description);
  for (size_t dot = description.find('.'); dot != std::string::npos; dot = description.find('.', dot + 1)) {
    // A full stop counts only before a space or at the end, so the one in "Model.operation" does
    // not cut the sentence.
    if (dot + 1 == description.size() || description[dot + 1] == ' ') return description.substr(0, dot + 1);
  }
  return description;
}

// Collects the answer's pieces, separated by empty lines, within the budget.
class Answer {
 public:
  void Add(const std::string& piece) {
    if (text_.empty()) {
      text_ = piece;
    } else if (text_.size() + 1 + piece.size() > kAnswerBudget) {
      // A piece that does not fit is counted, not cut, and a smaller one after it may still be
      // added.
      ++left_out_;
    } else {
      text_ += '\n';
      text_ += piece;
    }
  }
  [[nodiscard]] bool Empty() const { return text_.empty(); }
  [[nodiscard]] std::string Finish() && {
    if (left_out_ > 0) text_ += "\n" + std::to_string(left_out_) + " more matches left out; narrow the query.\n";
    return std::move(text_);
  }

 private:
  std::string text_;
  size_t left_out_ = 0;
};

std::string Overview(const std::vector<std::string_view>& lines, size_t namespace_line,
                     const std::vector<DeclarationEntry>& entries) {
  std::string text;
  for (size_t i = 0; i < namespace_line; ++i) {
    text += lines[i];
    text += '\n';
  }
  while (text.size() > 1 && text.ends_with("\n\n")) text.pop_back();
  text += kOverviewIntro;
  std::vector<std::string_view> listed;
  for (const DeclarationEntry& entry : entries) {
    // Overloads and repeated declarations share a name; the first one gives the kind and summary
    // listed.
    if (std::ranges::find(listed, entry.name) != listed.end()) continue;
    listed.push_back(entry.name);
    text += "- " + entry.kind + " " + entry.name;
    if (!entry.summary.empty()) text += ": " + entry.summary;
    text += '\n';
  }
  return text;
}

// Expects a query that is trimmed and not empty. Each stage runs only while the answer is empty,
// so a precise match keeps looser ones out: "Declaration.member", then exact declaration names,
// then word starts in names, then word starts in full texts.
std::string Search(const std::vector<DeclarationEntry>& entries, std::string_view query) {
  const std::string search = AsciiLower(query);
  Answer answer;
  // Splits at the first dot. Without such a member, the whole dotted query goes on to the later
  // stages.
  if (const size_t dot = search.find('.'); dot != std::string::npos) {
    const std::string_view declaration = std::string_view(search).substr(0, dot);
    const std::string_view member_name = std::string_view(search).substr(dot + 1);
    for (const DeclarationEntry& entry : entries) {
      if (AsciiLower(entry.name) != declaration) continue;
      for (const DeclarationEntry& member : entry.members) {
        if (AsciiLower(member.name) == member_name) answer.Add(FormatMemberDeclaration(member));
      }
    }
  }
  if (answer.Empty()) {
    for (const DeclarationEntry& entry : entries) {
      if (AsciiLower(entry.name) == search) answer.Add(entry.text);
    }
  }
  if (answer.Empty()) {
    // Declarations come before members, so they have first claim on the budget.
    for (const DeclarationEntry& entry : entries) {
      if (MatchesAtWordStart(entry.name, search)) answer.Add(entry.text);
    }
    for (const DeclarationEntry& entry : entries) {
      for (const DeclarationEntry& member : entry.members) {
        if (MatchesAtWordStart(member.name, search)) answer.Add(FormatMemberDeclaration(member));
      }
    }
  }
  if (answer.Empty()) {
    for (const DeclarationEntry& entry : entries) {
      // A declaration with members is searched through them, so the answer carries the matching
      // members instead of the whole body.
      if (entry.members.empty()) {
        if (MatchesAtWordStart(entry.text, search)) answer.Add(entry.text);
        continue;
      }
      for (const DeclarationEntry& member : entry.members) {
        if (MatchesAtWordStart(member.text, search)) answer.Add(FormatMemberDeclaration(member));
      }
    }
  }
  if (answer.Empty()) {
    return "No declarations match \"" + std::string(query) +
           "\". Call api_reference without a query for the list of declarations.";
  }
  return std::move(answer).Finish();
}

}  // namespace

std::string_view ApiDeclarationsText() {
  for (const ReferenceDocument& document : ReferenceDocuments()) {
    if (document.name == "quarvel.d") return document.text;
  }
  // ApiReference finds no namespace in an empty text and answers that the declarations are
  // unavailable.
  return {};
}

// Parses lines first up to but excluding end, taking as declarations the lines indented by exactly
// the given number of spaces. An empty parent marks the top level, where kind keywords are read.
std::vector<DeclarationEntry> ParseDeclarations(const std::vector<std::string_view>& lines, size_t first, size_t end,
                                                size_t indentation, const std::string& parent) {
  std::vector<DeclarationEntry> entries;
  std::optional<size_t> comment;
  for (size_t i = first; i < end;) {
    const std::string_view line = lines[i];
    const std::string_view text = Trim(line);
    if (text.empty()) {
      // A blank line detaches a comment from whatever follows it.
      comment.reset();
      ++i;
      continue;
    }
    if (LeadingSpaces(line) != indentation || text.starts_with("//") || text.starts_with('}')) {
      ++i;
      continue;
    }
    if (text.starts_with("/*")) {
      comment = i;
      while (i < end && !(lines[i].size() >= 2 && lines[i].contains("*/"))) ++i;
      ++i;
      continue;
    }

    size_t last = i;
    for (int depth = 0;; ++last) {
      ScanBrackets(lines[last], depth);
      const char final_char = LastNonSpace(lines[last]);
      // Balanced brackets alone do not end a declaration: "type A =" is at depth 0 but continues
      // on the next line. The first test keeps an unfinished declaration inside the range.
      if (last + 1 == end || (depth <= 0 && (final_char == ';' || final_char == '}'))) break;
    }

    DeclarationEntry entry;
    entry.parent = parent;
    ReadHead(text, parent.empty(), entry);
    for (size_t k = comment.value_or(i); k <= last; ++k) {
      // Removes the level's indentation, or as much as a less indented line has, so the piece
      // starts at the left margin.
      entry.text += lines[k].substr(std::min(LeadingSpaces(lines[k]), indentation));
      entry.text += '\n';
    }
    if (comment) entry.summary = Summary(lines, *comment, i);
    // Members need at least one line between the opening and closing lines; the range passed on
    // leaves out both.
    if (last >= i + 2 && LastNonSpace(line) == '{') {
      entry.members = ParseDeclarations(lines, i + 1, last, indentation + 2, entry.name);
    }
    entries.push_back(std::move(entry));
    comment.reset();
    i = last + 1;
  }
  return entries;
}

std::string FormatMemberDeclaration(const DeclarationEntry& entry) {
  return "// " + entry.parent + "\n" + entry.text;
}

// The query must already be lower case. A match starts a word at the beginning, after a
// non-identifier character or at a capital: "face" matches "addFace" but not "surface", nor
// "my_face", since '_' belongs to identifiers.
bool MatchesAtWordStart(std::string_view text, std::string_view lower_query) {
  if (lower_query.size() > text.size()) return false;
  const std::string lowered = AsciiLower(text);
  for (size_t pos = lowered.find(lower_query); pos != std::string::npos; pos = lowered.find(lower_query, pos + 1)) {
    if (pos == 0 || !IsIdentifier(text[pos - 1]) || (text[pos] >= 'A' && text[pos] <= 'Z')) return true;
  }
  return false;
}

std::string ApiReference(std::string_view declarations, std::string_view query) {
  std::vector<std::string_view> lines;
  for (size_t start = 0; start < declarations.size();) {
    const size_t end = std::min(declarations.find('\n', start), declarations.size());
    std::string_view line = declarations.substr(start, end - start);
    // Without this, a closing "}" in a file with CRLF line ends would not equal the "}" looked for
    // below.
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  const auto namespace_line =
      std::ranges::find_if(lines, [](std::string_view line) { return Trim(line) == "declare namespace quarvel {"; });
  if (namespace_line == lines.end()) return std::string(kUnavailable);
  const size_t opening = static_cast<size_t>(namespace_line - lines.begin());
  // Compared untrimmed, so the indented braces that close inner declarations are passed over. If
  // none is found, parsing runs to the last line.
  const auto closing = std::find(namespace_line + 1, lines.end(), std::string_view("}"));
  const std::vector<DeclarationEntry> entries =
      ParseDeclarations(lines, opening + 1, static_cast<size_t>(closing - lines.begin()), 2, "");

  const std::string_view trimmed = Trim(query);
  if (trimmed.empty()) return Overview(lines, opening, entries);
  return Search(entries, trimmed);
}

}  // namespace mcp
