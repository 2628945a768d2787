// Reading, writing and formatting a material's source and licence.
#include "interchange/materialfile/Credit.h"

#include "materialfile/detail/Json.h"

namespace materialfile {

// Fields that are empty are left out of the text, so an empty credit becomes "{}", which
// ParseCredit reads back as an empty credit.
std::string CreditToJsonText(const Credit& credit) {
  return detail::DumpJson(detail::CreditToJson(credit));
}

// Only text that is no JSON object is an error; ReadCredit takes missing or mistyped members as
// empty.
std::expected<Credit, std::string> ParseCredit(std::string_view text) {
  const std::optional<detail::Json> parsed = detail::ParseJson(text);
  if (!parsed || !parsed->is_object()) return std::unexpected("The credit isn't a JSON object");
  return detail::ReadCredit(*parsed);
}

// Source "Lib", authors "Lib" and "Ann" and licence "CC0" give "Lib · Ann · CC0"; empty parts
// bring no separator.
std::string FormatCredit(const Credit& credit) {
  std::string line = credit.source;
  const auto append_part = [&line](const std::string& part) {
    if (part.empty()) return;
    if (!line.empty()) line += " \u00b7 ";
    line += part;
  };
  std::string authors;
  for (const std::string& author : credit.authors) {
    if (author == credit.source) continue;
    if (!authors.empty()) authors += ", ";
    authors += author;
  }
  append_part(authors);
  append_part(credit.license);
  return line;
}

}  // namespace materialfile
