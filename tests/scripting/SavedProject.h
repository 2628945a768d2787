// The bytes a document's model saves as a project: equal bytes mean an edit left nothing behind.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "application/document/Document.h"
#include "model/project/EncodeProject.h"

namespace scripting::testing {

inline std::vector<uint8_t> SavedProjectBytes(const document::Document& document) {
  auto bytes = model::project::EncodeProject(document.GetModel(), std::nullopt);
  EXPECT_TRUE(bytes.has_value());
  return bytes.value_or(std::vector<uint8_t>());
}

}  // namespace scripting::testing
