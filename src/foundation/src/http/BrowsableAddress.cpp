// Which web addresses may be handed to the user's browser.
#include "foundation/http/BrowsableAddress.h"

#include <algorithm>

namespace http {

bool IsBrowsableAddress(std::string_view address) {
  constexpr std::string_view kScheme = "https://";
  if (address.size() <= kScheme.size() || !address.starts_with(kScheme)) return false;
  return std::ranges::none_of(address, [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F; });
}

}  // namespace http
