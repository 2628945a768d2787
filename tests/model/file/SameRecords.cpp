// Pairs a model's records with those of its reopened copy and compares them by value.
#include "file/SameRecords.h"

#include <algorithm>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "core/detail/ChangeClassification.h"
#include "core/detail/ElementAttributes.h"
#include "core/detail/ModelState.h"

namespace model::project::test {
namespace {
namespace same_records {

using model::EntityId;
using model::EntityType;
namespace detail = model::detail;

// Stands for an id the pairing never met, so that a record referring to one differs from any record.
constexpr EntityId kUnpaired(EntityId::kNoneValue - 1);

// Decides whether a reopened model equals the original once ids and context numbers are
// translated. Compare first pairs records and contexts, filling ids_ and contexts_, and then
// compares lists, records and settings through those two maps. Pairing must be finished before
// comparing starts, because Map and MapContext answer with a marker value for anything not yet
// paired. The result names the first difference found and is empty when there is none. Both states
// are held by reference and must outlive the object.
class RecordPairing {
 public:
  RecordPairing(const detail::ModelState& original, const detail::ModelState& reopened) : a_(original), b_(reopened) {}

  std::string Compare() {
    // These lists come first because the paired definitions are what reveal which contexts belong
    // together.
    for (const detail::ListNumber list :
         {detail::ListNumber::kMaterials, detail::ListNumber::kLayers, detail::ListNumber::kDefinitions}) {
      if (!PairList(a_.MemberList(0, list), b_.MemberList(0, list))) return "model-wide list " + Number(list);
    }
    // Context 0 always pairs with itself; the others follow from their definitions. If a
    // definition owning context 3 is paired with one owning context 1, contexts_[3] becomes 1.
    contexts_[0] = 0;
    for (const auto& [a, b] : ids_) {
      const auto* definition = a_.entities[EntityId(a)].payload.GetIf<detail::ComponentDefinitionRecord>();
      const auto* copy = b_.entities[b].payload.GetIf<detail::ComponentDefinitionRecord>();
      if (definition != nullptr && copy != nullptr) contexts_[definition->context] = copy->context;
    }
    // PairContext adds to ids_ but leaves contexts_ alone, so this loop can iterate over the map
    // while it runs.
    for (const auto& [a, b] : contexts_) {
      if (std::string difference = PairContext(a, b); !difference.empty()) return difference;
    }
    for (const auto& [a, b] : contexts_) {
      if (std::string difference = CompareLists(a, b); !difference.empty()) return difference;
    }
    // Pairing starts from the original's lists, so an extra record in the copy would otherwise go
    // unnoticed: 11 live records against 10 pairs is reported here.
    uint64_t live = 0;
    for (uint64_t id = 0; id < b_.entities.Count(); ++id) live += b_.entities[EntityId(id)].deleted ? 0 : 1;
    if (live != ids_.size()) return "the reopened model holds records the original does not list";
    for (const auto& [a, b] : ids_) {
      if (std::string difference = CompareRecord(EntityId(a), b); !difference.empty()) return difference;
    }
    return CompareSettings();
  }

 private:
  static std::string Number(detail::ListNumber list) { return std::to_string(static_cast<uint32_t>(list)); }

  // Pairs the ids of two lists in order within each entity type.
  bool PairList(const detail::MemberIds& a, const detail::MemberIds& b) {
    // Only the order within a type counts. Types A, B, A against B, A, A still pair: the first A
    // with the first A, the second with the second, and B with B.
    std::map<EntityType, std::vector<EntityId>> by_type;
    for (const EntityId id : b) by_type[b_.entities[id].type].push_back(id);
    std::map<EntityType, size_t> taken;
    for (const EntityId id : a) {
      const EntityType type = a_.entities[id].type;
      const std::vector<EntityId>& candidates = by_type[type];
      size_t& next = taken[type];
      if (next == candidates.size()) return false;
      ids_[id.GetValue()] = candidates[next++];
    }
    // Every id of a has found a partner by now, so equal sizes mean that b has none left over.
    return a.size() == b.size();
  }

  std::string PairContext(uint64_t a, uint64_t b) {
    const std::string where = "context " + std::to_string(a);
    // The bound is tested first because b comes from a record of the reopened model and is used as
    // an index right after.
    if (b >= b_.contexts.size() || a_.contexts[a].live != b_.contexts[b].live) return where + " liveness";
    for (const detail::ContextListEntry& entry : detail::kContextLists) {
      // Both lists are skipped for pairing only. CompareLists still checks them, so a member that
      // was paired nowhere shows up there as kUnpaired.
      if (entry.list == detail::ListNumber::kElements || entry.list == detail::ListNumber::kEdgeUses) continue;
      if (!PairList(a_.contexts[a].*entry.member, b_.contexts[b].*entry.member)) {
        return where + " list " + Number(entry.list);
      }
    }
    // Edge uses live inside their loops in the file, so they pair by their places there.
    for (const EntityId loop : a_.contexts[a].loops) {
      const auto& uses = a_.entities[loop].payload.Get<detail::LoopRecord>().edge_uses;
      // Map may return kUnpaired for a loop, so the lookup goes through Find and a null result is
      // reported as a difference.
      const detail::EntityRecord* found = b_.entities.Find(Map(loop));
      const auto* copy = found == nullptr ? nullptr : found->payload.GetIf<detail::LoopRecord>();
      if (copy == nullptr || copy->edge_uses.size() != uses.size()) return where + " loop " + Id(loop);
      for (size_t i = 0; i < uses.size(); ++i) ids_[uses[i].GetValue()] = copy->edge_uses[i];
    }
    return {};
  }

  std::string CompareLists(uint64_t a, uint64_t b) {
    for (const detail::ContextListEntry& entry : detail::kContextLists) {
      std::vector<EntityId> mapped;
      for (const EntityId id : a_.contexts[a].*entry.member) mapped.push_back(Map(id));
      // Renumbering can upset the order: ids 3 and 5 mapped to 9 and 4 must be compared as 4, 9.
      std::ranges::sort(mapped);
      if (!((b_.contexts[b].*entry.member) == mapped)) {
        return "context " + std::to_string(a) + " list " + Number(entry.list) + " members";
      }
    }
    return {};
  }

  std::string CompareRecord(EntityId a, EntityId b) {
    const std::string where = "record " + Id(a);
    const detail::EntityRecord& original = a_.entities[a];
    const detail::EntityRecord& copy = b_.entities[b];
    if (original.type != copy.type || original.deleted != copy.deleted) return where + " type or deleted flag";
    // The translation works on a copy, since the original state is const and its ids are still
    // needed as map keys.
    detail::EntityPayload translated = original.payload;
    Translate(translated);
    if (translated.index() != copy.payload.index() || !detail::PayloadsEqual(translated, copy.payload)) {
      return where + " payload";
    }
    const std::optional<uint64_t> owner = a_.FindOwnerContext(a);
    const std::optional<uint64_t> copy_owner = b_.FindOwnerContext(b);
    // The first test ensures that both owners are present or both absent, so copy_owner is
    // dereferenced only when it holds a value.
    if (owner.has_value() != copy_owner.has_value() || (owner && MapContext(*owner) != *copy_owner)) {
      return where + " owner";
    }
    return {};
  }

  std::string CompareSettings() const {
    if (!(a_.units == b_.units) || !(a_.scene_transition == b_.scene_transition) || !(a_.sun == b_.sun)) {
      return "settings";
    }
    if (a_.document_data != b_.document_data || a_.plugin_data_tally != b_.plugin_data_tally) return "plugin data";
    std::vector<model::Scene> scenes = a_.scenes;
    for (model::Scene& scene : scenes) {
      if (scene.hidden_layers) MapSorted(*scene.hidden_layers);
      if (scene.sections) MapSorted(scene.sections->active_planes);
    }
    return scenes == b_.scenes ? std::string() : "scenes";
  }

  // Rewrites each id in the payload to its partner so that plain equality can follow. A record
  // kind that gains an id field needs a step here, or its untranslated id would be compared with a
  // renumbered one.
  void Translate(detail::EntityPayload& payload) const {
    const auto map_all = [&](std::span<EntityId> ids) {
      for (EntityId& id : ids) id = Map(id);
    };
    // A payload without a layer slot, or with an empty one, stays as it is, so a layer present on
    // one side only is still a difference.
    if (const detail::OptionalId* layer = detail::LayerSlot(payload); layer && *layer) {
      detail::SetLayer(payload, Map(**layer));
    }
    if (const detail::OptionalId* material = detail::MaterialSlot(payload); material && *material) {
      detail::SetMaterial(payload, Map(**material));
    }
    if (auto* edge = payload.GetIf<detail::EdgeRecord>()) {
      edge->start = Map(edge->start);
      edge->end = Map(edge->end);
      if (edge->curve) edge->curve = Map(*edge->curve);
    }
    if (auto* curve = payload.GetIf<detail::CurveRecord>()) map_all(curve->edges);
    if (auto* arc = payload.GetIf<detail::ArcCurveRecord>()) map_all(arc->edges);
    if (auto* use = payload.GetIf<detail::EdgeUseRecord>()) {
      use->edge = Map(use->edge);
      use->loop = Map(use->loop);
      use->face = Map(use->face);
    }
    if (auto* loop = payload.GetIf<detail::LoopRecord>()) {
      map_all(loop->edge_uses);
      loop->face = Map(loop->face);
    }
    if (auto* face = payload.GetIf<detail::FaceRecord>()) {
      map_all(face->loops);
    }
    if (auto* definition = payload.GetIf<detail::ComponentDefinitionRecord>()) {
      // Contexts are numbered separately from entities, so this goes through contexts_ and not
      // ids_.
      definition->context = MapContext(definition->context);
    }
    if (auto* container = payload.GetIf<detail::ContainerRecord>()) {
      container->definition = Map(container->definition);
    }
  }

  // Ids the file drops (not in any list) are left out, as the encoder leaves them out.
  void MapSorted(std::vector<EntityId>& ids) const {
    // Unlike Translate, this drops unpaired ids: with 4 mapped to 2, 6 mapped to 1 and 9 unpaired,
    // the list 4, 6, 9 becomes 1, 2.
    std::vector<EntityId> mapped;
    for (const EntityId id : ids) {
      if (const EntityId copy = Map(id); copy != kUnpaired) mapped.push_back(copy);
    }
    std::ranges::sort(mapped);
    ids = std::move(mapped);
  }

  EntityId Map(EntityId id) const {
    // None stays None, so an absent reference matches only an absent one and is kept apart from
    // kUnpaired.
    if (id.IsNone()) return id;
    const auto found = ids_.find(id.GetValue());
    return found == ids_.end() ? kUnpaired : found->second;
  }
  uint64_t MapContext(uint64_t context) const {
    const auto found = contexts_.find(context);
    // The largest 64-bit value marks a context that has no partner.
    return found == contexts_.end() ? ~uint64_t{0} : found->second;
  }
  static std::string Id(EntityId id) { return std::to_string(id.GetValue()); }

  const detail::ModelState& a_;
  const detail::ModelState& b_;
  // The ordered maps make the reported difference repeatable: records are compared by ascending
  // original id.
  std::map<uint64_t, EntityId> ids_;       // original id to reopened id
  std::map<uint64_t, uint64_t> contexts_;  // original context to reopened context
};

}  // namespace same_records
}  // namespace

std::string FirstRecordDifference(const model::Model& original, const model::Model& reopened) {
  return same_records::RecordPairing(*original.GetState(), *reopened.GetState()).Compare();
}

}  // namespace model::project::test
