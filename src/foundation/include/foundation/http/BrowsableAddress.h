// Which web addresses may be handed to the user's browser: the one check of every link that came from outside.
#pragma once

#include <string_view>

namespace http {

// True only for an https address with something after the scheme and no space, control character or DEL anywhere:
// links may come from outside (the update service, the community link, material credits), other schemes could
// start anything, and the address goes to the system's opener as one argument.
[[nodiscard]] bool IsBrowsableAddress(std::string_view address);

}  // namespace http
