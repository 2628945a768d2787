// Expectations shared by the tests of handles and of the builder: refused steps and the ids of handle lists.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "model/ModelError.h"

namespace model::test {

// The step or edit was refused with this code and message.
inline void ExpectError(const std::expected<void, ModelError>& result, int32_t code, const std::string& message) {
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().code, code);
  EXPECT_EQ(result.error().message, message);
}

// The id values of the handles, in order.
std::vector<uint64_t> Ids(const auto& handles) {
  std::vector<uint64_t> ids;
  for (const auto& handle : handles) ids.push_back(handle.GetId().GetValue());
  return ids;
}

}  // namespace model::test
