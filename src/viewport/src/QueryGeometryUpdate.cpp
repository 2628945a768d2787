// Updating a context's query geometry for a change: the items of the edges and faces the change reached are
// read again, erased or appended, in a copy that shares everything else with the previous version.
#include <algorithm>
#include <optional>
#include <ranges>
#include <utility>
#include <vector>

#include "detail/QueryGeometry.h"
#include "model/ChangeReach.h"

namespace viewport::detail {
namespace {

// Beyond these the update would cost about what a fresh build does, or leave searches a long patch to test.
constexpr size_t kMaxChangedIds = 4096;
constexpr size_t kMaxTreePatch = 1024;
// A run of at least this many new items gets a tree of its own rather than patches; searches walk every tree, so
// past kMaxTrees the geometry is built afresh instead.
constexpr size_t kMinAppendedTree = 256;
constexpr size_t kMaxTrees = 8;

// The live entity `id` of the context as the handle type `Element`, if it is one.
template <typename Element>
std::optional<Element> FindInContext(const model::Model& model, const model::Entities& context, model::EntityId id,
                                     model::EntityType type) {
  const std::optional<model::Entity> entity = model.FindEntity(id);
  if (!entity || entity->GetType() != type || !entity->IsValid() || !context.Contains(*entity)) return std::nullopt;
  return Element(entity->GetState(), id);
}

bool SameItem(const EdgeItem& a, const EdgeItem& b) {
  return a.erased == b.erased && a.start_vertex == b.start_vertex && a.end_vertex == b.end_vertex &&
         a.start_point == b.start_point && a.end_point == b.end_point;
}

bool SameItem(const FaceItem& a, const FaceItem& b) {
  return a.erased == b.erased && a.loops == b.loops;
}

// One kind of item of the geometry being updated.
template <typename Item>
struct ItemList {
  SharedItems<Item>& items;
  ItemBoxTree& tree;
  cgmath::BBox3<double>& bounds;
  size_t& live;
};

// Gives the items appended from `first` on their boxes: a tree of their own for a long run that starts where the
// trees end, patches otherwise.
void AddAppendedBoxes(ItemBoxTree& tree, size_t first, std::vector<cgmath::BBox3<double>> boxes) {
  if (boxes.size() >= kMinAppendedTree && first == tree.TreeSize() && tree.TreeCount() < kMaxTrees) {
    tree.AppendTree(std::move(boxes));
    return;
  }
  for (size_t k = 0; k < boxes.size(); ++k) tree.Set(first + k, boxes[k]);
}

// Brings the items of `ids` up to date; `read` gives an id's current item or none when the context has none for
// it. False when an item would have to go between two others (its id is below the last item's without a place of
// its own), which would break the id order.
template <typename Item, typename Read, typename BoxOf>
bool UpdateItems(ItemList<Item> list, std::span<const model::EntityId> ids, const Read& read, const BoxOf& box_of) {
  // The ids ascend, so new items come after every existing one, in one run.
  const size_t first_appended = list.items.size();
  std::vector<cgmath::BBox3<double>> appended;
  for (const model::EntityId id : ids) {
    std::optional<Item> current = read(id);
    const size_t place = *std::ranges::partition_point(std::views::iota(size_t{0}, list.items.size()),
                                                       [&](size_t k) { return list.items[k].element < id; });
    const bool has_place = place < list.items.size() && list.items[place].element == id;
    if (!current) {
      if (!has_place || list.items[place].erased) continue;
      list.items.Mutable(place).erased = true;
      list.tree.Erase(place);
      --list.live;
      continue;
    }
    if (!has_place && place < list.items.size()) return false;
    if (has_place && SameItem(list.items[place], *current)) continue;
    const cgmath::BBox3<double> box = box_of(*current);
    if (!box.IsEmpty()) list.bounds.Grow(box);
    if (!has_place) {
      appended.push_back(box);
      list.items.push_back(std::move(*current));
      ++list.live;
      continue;
    }
    list.tree.Set(place, box);
    if (list.items[place].erased) ++list.live;
    list.items.Mutable(place) = std::move(*current);
  }
  AddAppendedBoxes(list.tree, first_appended, std::move(appended));
  return true;
}

// Ids above every item's belong to entities made since the geometry was read, which the update appends.
size_t IdsUpToLastItem(const QueryGeometry& geometry, std::span<const model::EntityId> ids) {
  std::optional<model::EntityId> last;
  if (!geometry.edges.empty()) last = geometry.edges[geometry.edges.size() - 1].element;
  if (!geometry.faces.empty()) {
    const model::EntityId face = geometry.faces[geometry.faces.size() - 1].element;
    if (!last || *last < face) last = face;
  }
  if (!last) return 0;
  return static_cast<size_t>(std::ranges::upper_bound(ids, *last) - ids.begin());
}

}  // namespace

std::shared_ptr<const QueryGeometry> UpdateQueryGeometry(const std::shared_ptr<const QueryGeometry>& previous,
                                                         const model::Model& model,
                                                         const model::ModelChangeSet& changes) {
  const model::Entities& context = previous->context;
  // Many new entities, as many as half the items, cost more to follow one by one than a fresh build.
  const size_t items = previous->edges.size() + previous->faces.size();
  const auto many_added = [&](size_t added) { return added > kMaxChangedIds && added > items / 2; };
  // The created ids lie above every item, so they alone may decide before the ids of a large change are spelt out.
  const model::EntityIdRange created = changes.GetCreatedEntityIds();
  if (many_added(created.end - created.begin) || !context.IsValid()) return BuildQueryGeometry(context, previous.get());
  const std::span<const model::EntityId> changed_ids = *changes.GetChangedEntityIds();
  const size_t touching = IdsUpToLastItem(*previous, changed_ids);
  if (touching > kMaxChangedIds || many_added(changed_ids.size() - touching)) {
    return BuildQueryGeometry(context, previous.get());
  }
  const model::ChangeReach reached = model::ReachedByChange(model, context, changed_ids, created);

  auto next = std::make_shared<QueryGeometry>(*previous);
  const bool edges_in_order = UpdateItems<EdgeItem>(
      {next->edges, next->edge_tree, next->edge_bounds, next->live_edges}, reached.edges,
      [&](model::EntityId id) -> std::optional<EdgeItem> {
        const auto edge = FindInContext<model::Edge>(model, context, id, model::EntityType::kEdge);
        if (!edge) return std::nullopt;
        return ReadEdgeItem(*edge);
      },
      LocalEdgeBounds);
  const bool faces_in_order =
      edges_in_order && UpdateItems<FaceItem>(
                            {next->faces, next->face_tree, next->face_bounds, next->live_faces}, reached.faces,
                            [&](model::EntityId id) -> std::optional<FaceItem> {
                              const auto face =
                                  FindInContext<model::Face>(model, context, id, model::EntityType::kFace);
                              if (!face) return std::nullopt;
                              return ReadFaceItem(*face);
                            },
                            LocalPolylineBounds);
  const auto patch_too_long = [](const ItemBoxTree& tree) {
    return tree.PatchSize() > std::min(kMaxTreePatch, tree.TreeSize());
  };
  if (!faces_in_order || patch_too_long(next->edge_tree) || patch_too_long(next->face_tree)) {
    return BuildQueryGeometry(context, previous.get());
  }
  return next;
}

}  // namespace viewport::detail
