// The model: the owner handle of one model state, through which operations, undo and redo and changes go.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/units/UnitSettings.h"
#include "model/ComponentDefinition.h"
#include "model/Entities.h"
#include "model/Entity.h"
#include "model/ImageTexture.h"
#include "model/Layer.h"
#include "model/Material.h"
#include "model/ModelChangeSet.h"
#include "model/ModelError.h"
#include "model/ModelOperation.h"
#include "model/Scene.h"
#include "model/SceneTransition.h"
#include "model/SunSettings.h"

namespace model {

namespace detail {
class ModelState;
}  // namespace detail

class InstancePath;
struct VisibilityOptions;

struct HistoryLimits {
  uint64_t max_entries = 0;
  uint64_t max_bytes = 0;
};

// How many of each kind PurgeUnused removed.
struct PurgeCounts {
  uint64_t definitions = 0;
  uint64_t materials = 0;
  uint64_t layers = 0;
  friend bool operator==(const PurgeCounts&, const PurgeCounts&) = default;
};

// Move-only; entity handles, change sets and operations refer to the same state weakly.
class Model {
 public:
  // A new, empty model.
  Model();
  Model(Model&&) noexcept = default;
  Model& operator=(Model&&) noexcept = default;
  Model(const Model&) = delete;
  Model& operator=(const Model&) = delete;
  ~Model();

  // Owns a state the model builder finished, rebuilding its derived data once.
  static Model Adopt(std::shared_ptr<detail::ModelState> state);

  uint64_t GetSerial() const;
  uint64_t GetRevision() const;
  // Raised by every finished edit that changed something and every replay, inside an operation too: whatever a
  // reader took from the model is still current while the stamp stays the same.
  uint64_t GetEditStamp() const;
  // The length unit index of the unit settings (0 in, 1 ft, 2 mm, 3 cm, 4 m, 5 yd).
  uint32_t GetLengthUnit() const;

  // The root drawing context (context 0).
  Entities GetRootEntities() const { return Entities(state_, 0); }
  // A handle per live component definition, in creation order.
  std::vector<ComponentDefinition> GetDefinitions() const;
  // A handle carrying the record's type, when the id names a record that is not deleted.
  std::optional<Entity> FindEntity(EntityId id) const;
  std::optional<ComponentDefinition> FindComponentDefinition(EntityId id) const;

  // Model settings. Each edit replaces the whole value inside the active operation: code 4 "invalid model
  // operation" outside it, code 4 for a refused value (tested after the operation); an equal value records nothing.
  units::UnitSettings GetUnitSettings() const;
  const std::vector<Scene>& GetScenes() const;
  SceneTransition GetSceneTransition() const;
  const SunSettings& GetSun() const;
  [[nodiscard]] std::expected<void, ModelError> SetUnitSettings(const ModelOperation& operation,
                                                                const units::UnitSettings& units);
  // Every scene needs a name and a usable camera.
  [[nodiscard]] std::expected<void, ModelError> SetScenes(const ModelOperation& operation, std::vector<Scene> scenes);
  [[nodiscard]] std::expected<void, ModelError> SetSceneTransition(const ModelOperation& operation,
                                                                   const SceneTransition& transition);
  [[nodiscard]] std::expected<void, ModelError> SetSun(const ModelOperation& operation, const SunSettings& sun);

  // Document-level plugin data: one string per plugin id, stored uninterpreted.
  std::optional<std::string> GetPluginData(std::string_view plugin) const;
  const std::map<std::string, std::string, std::less<>>& GetAllPluginData() const;
  // The bytes of every string the plugin keeps in the model, on the document and on entities.
  uint64_t GetPluginDataBytes(std::string_view plugin) const;
  // Sets (value present) or removes one plugin's entry; code 4 for an empty plugin id.
  [[nodiscard]] std::expected<void, ModelError> SetPluginData(const ModelOperation& operation, std::string_view plugin,
                                                              const std::optional<std::string>& value);

  // Whether the element a path ends in (its last container when it has no leaf) is shown under the reveal
  // options; code 0 for a path of another model, an invalid or root path, or a leaf that is no drawing element.
  [[nodiscard]] std::expected<bool, ModelError> IsVisible(const InstancePath& path,
                                                          const VisibilityOptions& options) const;

  // Fails with code 4 while an operation is active or for an empty name.
  [[nodiscard]] std::expected<ModelOperation, ModelError> BeginOperation(std::string name);
  [[nodiscard]] std::expected<ModelChangeSet, ModelError> Undo();
  [[nodiscard]] std::expected<ModelChangeSet, ModelError> Redo();
  bool CanUndo() const;
  bool CanRedo() const;
  std::optional<std::string> GetUndoName() const;
  std::optional<std::string> GetRedoName() const;
  uint64_t GetUndoCount() const;
  uint64_t GetUndoHistoryBytes() const;
  HistoryLimits GetHistoryLimits() const;
  // The position of the newest applied history entry; a document is modified while it differs from the one it
  // remembered at its last load or save.
  uint64_t GetHistoryPosition() const;
  // Whether the state reached at a remembered position is part of the current line of history.
  bool IsHistoryPositionApplied(uint64_t position) const;

  // A handle per live material, in creation order.
  std::vector<Material> GetMaterials() const;
  // The materials that no edge, face, group or component instance of any context uses, in creation order.
  std::vector<Material> GetUnusedMaterials() const;
  // Code 4 for a colour channel outside 0 to 1 or a texture a material may not hold (see Material::SetTexture).
  [[nodiscard]] std::expected<Material, ModelError> CreateMaterial(const ModelOperation& operation, std::string name,
                                                                   const Color& color,
                                                                   std::optional<ImageTexture> texture);
  // Erases the materials GetUnusedMaterials lists; returns how many.
  [[nodiscard]] std::expected<uint64_t, ModelError> RemoveUnusedMaterials(const ModelOperation& operation);
  // Clears the material from every edge, face, group and component instance that shows it, then deletes it.
  [[nodiscard]] std::expected<void, ModelError> EraseMaterial(const ModelOperation& operation,
                                                              const Material& material);

  // A handle per live layer, in creation order; the default layer has none.
  std::vector<Layer> GetLayers() const;
  // A visible layer; code 4 for a colour channel outside 0 to 1.
  [[nodiscard]] std::expected<Layer, ModelError> CreateLayer(const ModelOperation& operation, std::string name,
                                                             const Color& color);
  // Puts every element on the layer onto the default layer, keeping its hidden flag, then deletes the layer.
  [[nodiscard]] std::expected<void, ModelError> EraseLayer(const ModelOperation& operation, const Layer& layer);

  // Erases every definition no group or component instance reachable from the root context places, with its
  // contents, then every material and layer that nothing left uses.
  [[nodiscard]] std::expected<PurgeCounts, ModelError> PurgeUnused(const ModelOperation& operation);

  // The changes since the last take, moved out.
  std::optional<ModelChangeSet> TakePendingChanges();
  // Brings bounds and the other derived data up to date now.
  void RefreshDerivedData();

  const std::shared_ptr<detail::ModelState>& GetState() const { return state_; }

 private:
  explicit Model(std::shared_ptr<detail::ModelState> state);
  std::expected<ModelChangeSet, ModelError> Replay(bool forward);

  std::shared_ptr<detail::ModelState> state_;
};

}  // namespace model
