// A material library's index.json and the credit texts it and model materials carry come from outside. Every entry
// kept must satisfy the rules that make its id and digest safe as file names, and every credit must write and read
// back unchanged.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "interchange/materialfile/Credit.h"
#include "interchange/materiallibrary/LibraryIndex.h"

namespace {

bool IsSafeId(std::string_view id) {
  if (id.empty() || id.size() > 128 || id.front() == '.' || id.find("..") != std::string_view::npos) return false;
  for (char c : id) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-')) return false;
  }
  return true;
}

bool IsDigest(std::string_view text) {
  if (text.size() != 64) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

void CheckCreditRoundTrip(const materialfile::Credit& credit) {
  const auto again = materialfile::ParseCredit(materialfile::CreditToJsonText(credit));
  if (!again || *again != credit) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto entries = materiallibrary::ParseIndex(text)) {
    std::set<std::string> ids;
    for (const materiallibrary::LibraryEntry& entry : *entries) {
      if (!IsSafeId(entry.id) || entry.name.empty() || !IsDigest(entry.sha256)) __builtin_trap();
      if (!ids.insert(entry.id).second) __builtin_trap();
      CheckCreditRoundTrip(entry.credit);
    }
  }
  if (const auto credit = materialfile::ParseCredit(text)) CheckCreditRoundTrip(*credit);
  return 0;
}
