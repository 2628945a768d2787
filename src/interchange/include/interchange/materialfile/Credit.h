// Where a material comes from and under which licence it may be used.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace materialfile {

struct Credit {
  std::string source;
  std::string url;
  std::vector<std::string> authors;  // in order, none empty
  std::string license;
  std::string license_url;

  // An empty credit stands for no credit at all.
  [[nodiscard]] bool IsEmpty() const {
    return source.empty() && url.empty() && authors.empty() && license.empty() && license_url.empty();
  }
  friend bool operator==(const Credit&, const Credit&) = default;
};

// The credit as compact JSON with its members in key order; "{}" for an empty credit. Text that is not UTF-8 is
// written as U+FFFD, so this never fails.
[[nodiscard]] std::string CreditToJsonText(const Credit& credit);

// The credit a JSON object text holds, or "The credit isn't a JSON object".
[[nodiscard]] std::expected<Credit, std::string> ParseCredit(std::string_view text);

// One display line: the source, the authors other than the source, and the licence, joined by " · ".
[[nodiscard]] std::string FormatCredit(const Credit& credit);

}  // namespace materialfile
