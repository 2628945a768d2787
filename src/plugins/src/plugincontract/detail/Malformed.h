// What the readers of plugin contract texts raise inside a parse; the entry points turn it into their message.
#pragma once

#include <string>

namespace plugincontract {

struct Malformed {
  std::string message;
};

}  // namespace plugincontract
