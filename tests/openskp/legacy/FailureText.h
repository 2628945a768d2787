// The text of the standard exception an action throws, for tables of expected failures.
#pragma once

#include <exception>
#include <functional>
#include <string>

namespace openskp {

inline std::string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& error) {
    return error.what();
  }
  return "no failure";
}

}  // namespace openskp
