// Project files are untrusted input: every byte sequence must decode to a model or to a message, never crash,
// read outside the buffer or hang. Most mutations break the size prefix, which the decoder refuses first, so each
// input is also decoded with its prefix set to its length to reach the verifier, validation and the builder.
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "model/project/DecodeProject.h"

namespace {

void DecodeOnce(std::span<const uint8_t> bytes) {
  auto decoded = project::DecodeProject(bytes);
  if (!decoded) return;
  // A decoded model answers its queries.
  for (const model::ComponentDefinition& definition : decoded->model.GetDefinitions())
    (void)definition.GetEntities().GetElements();
  (void)decoded->model.GetRootEntities().GetElements();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DecodeOnce(std::span(data, size));
  if (size < 4) return 0;
  std::vector<uint8_t> prefixed(data, data + size);
  const uint32_t prefix = static_cast<uint32_t>(size - 4);
  std::memcpy(prefixed.data(), &prefix, sizeof(prefix));
  DecodeOnce(prefixed);
  return 0;
}
