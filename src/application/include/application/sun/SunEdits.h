// Writing new sun settings into the model.
#pragma once

#include "application/document/TaskHost.h"
#include "model/SunSettings.h"

namespace model {
class Model;
}  // namespace model

namespace application {

// One "Move sun" operation, or "Toggle shadows" when the shadow switch changes; a failure is code 5 with the
// model's message.
document::TaskResult CommitSun(model::Model& model, const model::SunSettings& settings);

}  // namespace application
