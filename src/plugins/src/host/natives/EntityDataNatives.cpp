// The plugin's data on faces, edges, groups, component instances, definitions and materials: one JSON text per
// plugin and entity, saved with the project and undone with it; and the SketchUp attributes an imported model kept.
#include <fmt/format.h>

#include <optional>
#include <string>

#include "host/natives/PluginNatives.h"
#include "model/Model.h"
#include "scripting/ScriptException.h"

namespace plugins::detail {

using scripting::Call;
using scripting::ScriptException;
using scripting::Value;

namespace {

constexpr size_t kMaxEntityDataBytes = 1'048'576;
// The key under which a model imported from a SketchUp file keeps the attribute dictionaries it carried.
constexpr std::string_view kSkpAttributesKey = "@skp";
constexpr uint64_t kMaxModelEntityDataBytes = 268'435'456;

// The holder's current value for the plugin; argument 0 must be a live entity of a kind that holds plugin data.
std::optional<std::string> HeldData(const Call& call, std::string_view plugin) {
  switch (call.GetEntity(0).GetType()) {
    case model::EntityType::kFace:
      return call.GetFace(0).GetPluginData(plugin);
    case model::EntityType::kEdge:
      return call.GetEdge(0).GetPluginData(plugin);
    case model::EntityType::kGroup:
      return call.GetGroup(0).GetPluginData(plugin);
    case model::EntityType::kComponentInstance:
      return call.GetComponentInstance(0).GetPluginData(plugin);
    case model::EntityType::kComponentDefinition:
      return call.GetComponentDefinition(0).GetPluginData(plugin);
    case model::EntityType::kMaterial:
      return call.GetMaterial(0).GetPluginData(plugin);
    default:
      throw ScriptException(ScriptException::kTypeError,
                            "Only faces, edges, groups, component instances, definitions and materials hold plugin "
                            "data");
  }
}

}  // namespace

Value GetEntityData(Call& call) {
  const NativeContext& context = ContextOf(call, "read entity data");
  const std::optional<std::string> data = HeldData(call, context.record->manifest.id);
  return data ? call.MakeString(*data) : call.MakeNull();
}

Value GetSkpModelAttributes(Call& call) {
  const std::optional<std::string> data = call.CheckLease().task.model.GetPluginData(kSkpAttributesKey);
  return data ? call.MakeString(*data) : call.MakeNull();
}

Value GetSkpAttributes(Call& call) {
  const std::optional<std::string> data = HeldData(call, kSkpAttributesKey);
  return data ? call.MakeString(*data) : call.MakeNull();
}

Value SetEntityData(Call& call) {
  const NativeContext& context = ContextOf(call, "change entity data");
  const std::string& plugin = context.record->manifest.id;
  const std::string text = call.GetString(1);
  if (text.size() > kMaxEntityDataBytes) {
    throw ScriptException(ScriptException::kRangeError,
                          fmt::format("Entity data can't exceed {} bytes of JSON", kMaxEntityDataBytes));
  }
  const size_t current = HeldData(call, plugin).value_or(std::string()).size();
  if (text.size() > current) {
    // The model counts the document's data with the entities'; only the entities' count here.
    const model::Model& model = call.CheckLease().task.model;
    const uint64_t document = model.GetPluginData(plugin).value_or(std::string()).size();
    const uint64_t held = model.GetPluginDataBytes(plugin);
    const uint64_t others = held > document + current ? held - document - current : 0;
    if (others + text.size() > kMaxModelEntityDataBytes) {
      throw ScriptException(
          ScriptException::kRangeError,
          fmt::format("A plugin's entity data may hold at most {} MiB in one model", kMaxModelEntityDataBytes >> 20));
    }
  }
  call.CheckWriteAccess();
  const model::Entity entity = call.GetEntity(0);
  const bool geometry = entity.GetType() == model::EntityType::kFace || entity.GetType() == model::EntityType::kEdge;
  return call.EditInOperation([&](const model::ModelOperation& operation) {
    const std::optional<std::string> value = text.empty() ? std::nullopt : std::optional<std::string>(text);
    auto set = geometry ? entity.SetGeometryPluginData(operation, plugin, value)
                        : entity.SetPluginData(operation, plugin, value);
    if (!set) throw ScriptException(ScriptException::kModelError, set.error().message);
    return Value();
  });
}

}  // namespace plugins::detail
