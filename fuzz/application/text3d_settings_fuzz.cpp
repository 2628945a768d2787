// The 3D-text settings a definition stores as JSON in its plugin data, as any project file may carry them.
#include <cmath>
#include <cstdint>
#include <string>

#include "application/text3d/Text3d.h"
#include "model/Model.h"
#include "model/ModelBuilder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  model::ModelBuilder builder;
  builder.AddComponentDefinition("3D Text");
  auto model = builder.Build();
  // The setup up to here does not depend on the input, so its failure is a trap, while input the
  // model refuses further down just ends the run.
  if (!model) __builtin_trap();
  model::ComponentDefinition definition = model->GetDefinitions().front();
  auto operation = model->BeginOperation("Store");
  if (!operation) __builtin_trap();
  const std::string stored(reinterpret_cast<const char*>(data), size);
  if (!definition.SetPluginData(*operation, application::kText3dDataKey, stored)) return 0;
  if (!operation->Commit()) return 0;
  const auto parameters = application::ReadText3dParameters(definition);
  // The whole condition is negated so that a NaN, which fails every comparison, traps for depth as
  // well as height. A depth of zero passes, a height of zero does not.
  if (parameters && !(std::isfinite(parameters->height) && parameters->height > 0 && parameters->depth >= 0)) {
    __builtin_trap();
  }
  if (application::IsEditable3dText(definition) != parameters.has_value()) __builtin_trap();
  return 0;
}
