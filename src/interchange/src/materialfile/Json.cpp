// Parsing, dumping and reading the JSON values the material readers and writers share, with a depth bound.
#include "materialfile/detail/Json.h"

namespace materialfile::detail {
namespace {

// Far deeper than a material description or an index goes; deeper texts are refused before they are built.
constexpr int kMaxJsonDepth = 64;

}  // namespace

// Gives nothing both for a syntax error and for text nested past the bound, so callers need no
// exception handling.
std::optional<Json> ParseJson(std::string_view text) {
  bool too_deep = false;
  // Returning false makes the parser drop a value and carry on, which could leave an outer value
  // that looks whole. The flag therefore stays set once raised, refusing whatever follows, and is
  // tested after the parse.
  const Json::parser_callback_t limit_depth = [&too_deep](int depth, Json::parse_event_t, Json&) {
    too_deep = too_deep || depth > kMaxJsonDepth;
    return !too_deep;
  };
  Json parsed = Json::parse(text.begin(), text.end(), limit_depth, /*allow_exceptions=*/false);
  if (too_deep || parsed.is_discarded()) return std::nullopt;
  return parsed;
}

std::string DumpJson(const Json& value, std::optional<int> indent) {
  // An indent of -1 puts everything on one line. Bytes that aren't valid UTF-8 become replacement
  // characters; the default handler would throw on them.
  return value.dump(indent.value_or(-1), ' ', /*ensure_ascii=*/false, Json::error_handler_t::replace);
}

// A missing member, one of another type and an empty string all read as "", so callers can't tell
// them apart.
std::string ReadString(const Json& object, std::string_view key) {
  if (!object.is_object()) return {};
  const auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

std::vector<std::string> ReadStringList(const Json& object, std::string_view key) {
  std::vector<std::string> strings;
  if (!object.is_object()) return strings;
  const auto found = object.find(key);
  if (found == object.end() || !found->is_array()) return strings;
  for (const Json& element : *found) {
    // Other elements are skipped without an error: ["a", 3, "", "b"] gives "a" and "b".
    if (element.is_string() && !element.get_ref<const std::string&>().empty()) strings.push_back(element);
  }
  return strings;
}

Credit ReadCredit(const Json& object) {
  return Credit{.source = ReadString(object, "source"),
                .url = ReadString(object, "url"),
                .authors = ReadStringList(object, "authors"),
                .license = ReadString(object, "license"),
                .license_url = ReadString(object, "license_url")};
}

Json CreditToJson(const Credit& credit) {
  // Starting from an explicit object makes an empty credit "{}" rather than null, which
  // ParseCredit would refuse.
  Json object = Json::object();
  const auto put = [&object](const char* key, const std::string& value) {
    if (!value.empty()) object[key] = value;
  };
  put("source", credit.source);
  put("url", credit.url);
  if (!credit.authors.empty()) object["authors"] = credit.authors;
  put("license", credit.license);
  put("license_url", credit.license_url);
  return object;
}

}  // namespace materialfile::detail
