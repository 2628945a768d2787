// The command palette's fuzzy scoring and ordering of menu commands against a typed query.
#include "detail/CommandRanking.h"

#include <algorithm>

#include "foundation/text/AsciiCase.h"

namespace gui::detail {
namespace {

// Scores the commands that have an action against the query's words and returns the matches, best
// first. RankMenuCommands lowers the query, splits it at spaces and gives each word the best of
// its name, keyword and context scores. A word that scores nowhere drops the command; otherwise
// the sum is adjusted for a matching phrase, recent use and disabled state. The helpers compare
// bytes as they are, so both sides must already be lowered.
bool IsWordByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// 60 for the best occurrence at a word start, 40 inside a word, 0 without one.
int32_t OccurrenceScore(std::string_view text, std::string_view token) {
  int32_t best = 0;
  for (size_t at = text.find(token); at != std::string_view::npos; at = text.find(token, at + 1)) {
    best = std::max(best, (at == 0 || !IsWordByte(text[at - 1])) ? 60 : 40);
    if (best == 60) break;
  }
  return best;
}

// The token's bytes in order, gaps allowed, close after one of the name's bytes equal to its first.
bool NearSubsequence(std::string_view name, std::string_view token) {
  for (size_t start = 0; start < name.size(); ++start) {
    if (name[start] != token[0]) continue;
    // The window is twice the token's length, counted from start: "mv" finds its v in "move" at
    // offset 2, but not in "make visible", where the v sits at offset 5, past the 4 bytes.
    const size_t end = std::min(start + 2 * token.size(), name.size());
    size_t matched = 1;
    for (size_t at = start + 1; at < end && matched < token.size(); ++at) {
      if (name[at] == token[matched]) ++matched;
    }
    if (matched == token.size()) return true;
  }
  return false;
}

int32_t NameScore(std::string_view name, std::string_view token) {
  if (name == token) return 100;
  if (name.starts_with(token)) return 80;
  if (const int32_t occurrence = OccurrenceScore(name, token); occurrence > 0) return occurrence;
  // The length test also guarantees the token[0] that NearSubsequence reads. 15 stays below the 25
  // for a context match, so a scattered match is the weakest kind.
  return token.size() >= 2 && NearSubsequence(name, token) ? 15 : 0;
}

int32_t KeywordScore(std::string_view keywords, std::string_view token) {
  int32_t best = 0;
  while (true) {
    const size_t comma = keywords.find(',');
    const std::string_view piece = keywords.substr(0, comma);
    if (!piece.empty() && piece.size() >= token.size()) {
      // Occurrences shrink from 60 and 40 to 45 and 30, so they rank below the same hit in a name
      // but above the context's 25.
      const int32_t score = piece == token ? 75 : piece.starts_with(token) ? 60 : OccurrenceScore(piece, token) * 3 / 4;
      best = std::max(best, score);
    }
    if (comma == std::string_view::npos) return best;
    keywords.remove_prefix(comma + 1);
  }
}

struct SearchTexts {
  std::string name;
  std::string context;
  std::string keywords;
};

// Splits at the last separator: "File > Export > Image..." gives the name "image" and the context
// "file > export". Without the trailing dots, typing the plain name can still score as an exact
// match.
SearchTexts TextsOf(const MenuCommand& command) {
  const std::string_view path = command.path;
  const size_t last = path.rfind(" > ");
  std::string_view name = last == std::string_view::npos ? path : path.substr(last + 3);
  while (!name.empty() && name.back() == '.') name.remove_suffix(1);
  return {.name = AsciiLower(name),
          .context = last == std::string_view::npos ? std::string() : AsciiLower(path.substr(0, last)),
          .keywords = AsciiLower(command.keywords)};
}

// The tokens are views into the query's buffer, which must outlive them. Leading and repeated
// spaces put a space at 0 and add no token.
std::vector<std::string_view> Tokens(std::string_view query) {
  std::vector<std::string_view> tokens;
  while (!query.empty()) {
    const size_t space = query.find(' ');
    if (space != 0) tokens.push_back(query.substr(0, space));
    if (space == std::string_view::npos) break;
    query.remove_prefix(space + 1);
  }
  return tokens;
}

}  // namespace

std::vector<CommandMatch> RankMenuCommands(const std::vector<MenuCommand>& commands, std::string_view query,
                                           const std::vector<std::string>& recent) {
  const std::string lowered = AsciiLower(query);
  const std::vector<std::string_view> tokens = Tokens(lowered);
  // From the first byte of the first word to the last byte of the last, spaces as typed.
  std::string_view span;
  if (tokens.size() >= 2) {
    const char* first = tokens.front().data();
    // Subtracting the pointers is valid because both tokens view the same string, lowered.
    span = std::string_view(first, static_cast<size_t>(tokens.back().data() + tokens.back().size() - first));
  }
  const auto recent_count = static_cast<int32_t>(recent.size());
  std::vector<CommandMatch> matches;
  for (size_t index = 0; index < commands.size(); ++index) {
    const MenuCommand& command = commands[index];
    if (!command.action) continue;
    const auto found = std::ranges::find(recent, command.Key());
    const auto position = static_cast<int32_t>(found - recent.begin());
    if (tokens.empty()) {
      // An empty query ranks by recency alone: with 3 recent keys the first gets 3, the last 1 and
      // other commands 0.
      matches.push_back({index, position < recent_count ? recent_count - position : 0});
      continue;
    }
    const SearchTexts texts = TextsOf(command);
    int32_t score = 0;
    bool rejected = false;
    for (std::string_view token : tokens) {
      const int32_t context = texts.context.find(token) != std::string::npos ? 25 : 0;
      const int32_t best = std::max({NameScore(texts.name, token), KeywordScore(texts.keywords, token), context});
      if (best == 0) {
        rejected = true;
        break;
      }
      score += best;
    }
    if (rejected) continue;
    if (!span.empty() && texts.name.starts_with(span)) score += 50;
    // The latest command gains 20, one less for each place after it, down to 12 from the ninth on.
    if (position < recent_count) score += 20 - std::min(position, 8);
    if (!command.enabled) score -= 10;
    matches.push_back({index, score});
  }
  // Stable, so equal scores keep the order of commands.
  std::ranges::stable_sort(matches, std::greater<>(), &CommandMatch::score);
  return matches;
}

}  // namespace gui::detail
