// The import worker's reply as a worker gone wrong might write it: counts, sizes, indices and numbers of any value.
// It reads back as a scene that converts to a model the validator accepts, or it is refused; never a crash.
#include <cstdint>
#include <span>

#include "core/detail/ModelState.h"
#include "core/validation/detail/ValidateModel.h"
#include "detail/ImportReply.h"
#include "interchange/AssimpSceneConversion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto reply = interchange::detail::ReadImportReply(std::span<const uint8_t>(data, size));
  if (!reply) {
    if (reply.error().why.empty()) __builtin_trap();
    return 0;
  }
  if (reply->scene == nullptr) return 0;
  const cgmath::Affine3<double> conversion({1, 0, 0}, {0, 0, 1}, {0, -1, 0}, {});
  auto converted = interchange::ConvertAssimpScene(reply->scene->Get(), conversion, interchange::MeshImportOptions{},
                                                   true, "Imported");
  if (converted) {
    if (model::detail::ValidateModel(*converted->model.GetState(), 1)) __builtin_trap();
  } else if (converted.error().message.empty()) {
    __builtin_trap();
  }
  return 0;
}
