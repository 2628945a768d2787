// Sorted member-list helpers: binary-search membership, insertion and removal.
#include "core/detail/ContextContents.h"

#include <algorithm>

namespace model::detail {

void ContextContents::Reserve(const ContextCapacity& capacity) {
  vertices.reserve(capacity.vertices);
  edges.reserve(capacity.edges);
  curves.reserve(capacity.curves);
  edge_uses.reserve(capacity.edge_uses);
  loops.reserve(capacity.loops);
  faces.reserve(capacity.faces);
  instances.reserve(capacity.instances);
  groups.reserve(capacity.groups);
  elements.reserve(capacity.edges + capacity.faces + capacity.instances + capacity.groups);
}

bool ContainsId(const IdList& list, EntityId id) {
  return std::binary_search(list.begin(), list.end(), id);
}

IdList::iterator SortedPosition(IdList& list, EntityId id) {
  if (list.empty() || list.back() < id) return list.end();
  return std::lower_bound(list.begin(), list.end(), id);
}

bool InsertId(IdList& list, EntityId id) {
  const auto it = SortedPosition(list, id);
  if (it != list.end() && *it == id) return false;
  list.insert(it, id);
  return true;
}

bool EraseId(IdList& list, EntityId id) {
  const auto it = std::lower_bound(list.begin(), list.end(), id);
  if (it == list.end() || *it != id) return false;
  list.erase(it);
  return true;
}

void EraseIds(IdList& list, const IdList& ascending) {
  if (ascending.empty()) return;
  // Both sequences ascend, so one merge-like sweep from the first removed id finds and drops every id.
  auto remove = ascending.begin();
  auto out = std::lower_bound(list.begin(), list.end(), ascending.front());
  for (auto in = out; in != list.end(); ++in) {
    while (remove != ascending.end() && *remove < *in) ++remove;
    if (remove != ascending.end() && *remove == *in) continue;
    if (out != in) *out = *in;
    ++out;
  }
  list.erase(out, list.end());
}

}  // namespace model::detail
