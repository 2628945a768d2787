// Project files are untrusted input: every byte sequence must decode to a model or to a message, never crash,
// read outside the buffer or hang. Most mutations break the size prefix, which the decoder refuses first, so each
// input is also decoded with its prefix set to its length to reach the verifier, validation and the builder. What
// decodes must hold as a model made by editing holds, and save again unchanged.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "core/detail/ModelState.h"
#include "core/validation/detail/ValidateModel.h"
#include "model/Face.h"
#include "model/project/DecodeProject.h"
#include "model/project/EncodeProject.h"
#include "project/detail/ProjectVerifier.h"

namespace {

// The verifier checks the long element lists on several threads, apart from the rest of the file. Whatever it
// accepts, the library's own check of the whole file on one thread must accept too (with the limit counted once
// for the lists and once for the rest).
void CompareVerifiers(std::span<const uint8_t> bytes) {
  if (bytes.size() < 12 || bytes.size() >= FLATBUFFERS_MAX_BUFFER_SIZE) return;
  std::vector<uint64_t> storage((bytes.size() + 7) / 8);
  std::memcpy(storage.data(), bytes.data(), bytes.size());
  const std::span<const uint8_t> aligned(reinterpret_cast<const uint8_t*>(storage.data()), bytes.size());
  if (model::project::VerifyProjectFile(aligned) == nullptr) return;
  flatbuffers::Verifier::Options options;
  options.max_tables = 2 * model::project::MaxProjectTables(aligned.size());
  flatbuffers::Verifier verifier(aligned.data(), aligned.size(), options);
  if (!model::project::VerifySizePrefixedProjectBuffer(verifier)) std::abort();
}

// A decoded model answers its queries, and each of its faces has the normal that editing relies on.
void CheckContents(const model::Entities& contents) {
  (void)contents.GetElements();
  for (const model::Face& face : contents.GetFaces()) {
    if (!face.GetNormal()) std::abort();
  }
}

// What opening mends, it mends once: saving a decoded model, opening that and saving again gives the same bytes.
void CheckSavedAgain(const model::project::DecodedProject& decoded) {
  const auto saved = model::project::EncodeProject(decoded.model, decoded.camera);
  if (!saved) std::abort();
  const auto reopened = model::project::DecodeProject(*saved);
  if (!reopened) std::abort();
  const auto again = model::project::EncodeProject(reopened->model, reopened->camera);
  if (!again || *again != *saved) std::abort();
}

void DecodeOnce(std::span<const uint8_t> bytes) {
  CompareVerifiers(bytes);
  auto decoded = model::project::DecodeProject(bytes);
  if (!decoded) return;
  // The open leaves to the file's own checks what they cover; the model's whole validation must agree.
  if (model::detail::ValidateModel(*decoded->model.GetState(), 1)) std::abort();
  for (const model::ComponentDefinition& definition : decoded->model.GetDefinitions())
    CheckContents(definition.GetEntities());
  CheckContents(decoded->model.GetRootEntities());
  CheckSavedAgain(*decoded);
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
