// Sun settings committed from the Sun panel and the view commands.
#include "application/sun/SunEdits.h"

#include "detail/ModelEdits.h"
#include "model/Model.h"

namespace application {

document::TaskResult CommitSun(model::Model& model, const model::SunSettings& settings) {
  const char* name = settings.shadows == model.GetSun().shadows ? "Move sun" : "Toggle shadows";
  auto committed = detail::RunNamedOperation(
      model, name, "", [&](const model::ModelOperation& operation) { return model.SetSun(operation, settings); });
  if (!committed) return std::unexpected(std::move(committed.error()));
  return {};
}

}  // namespace application
