// Storing a render scene's placements with the group and instance paths they lie on, as a tree of steps.
#include "drawing/scene/ScenePlacements.h"

#include <algorithm>
#include <utility>

namespace drawing {

uint32_t ScenePaths::Add(uint32_t parent, uint64_t id) {
  nodes_.push_back({.id = id, .parent = parent, .length = Length(parent) + 1});
  return static_cast<uint32_t>(nodes_.size());
}

uint32_t ScenePaths::Add(std::span<const uint64_t> ids) {
  uint32_t path = 0;
  for (const uint64_t id : ids) path = Add(path, id);
  return path;
}

uint32_t ScenePaths::Copy(const ScenePaths& other, uint32_t path, std::vector<uint32_t>& copies) {
  if (copies.size() < other.size()) copies.resize(other.size(), 0);
  // The uncopied steps from the path up, then added from the outermost down.
  std::vector<uint32_t> pending;
  uint32_t step = path;
  while (step != 0 && copies[step] == 0) {
    pending.push_back(step);
    step = other.nodes_[step - 1].parent;
  }
  uint32_t copied = step == 0 ? 0 : copies[step];
  for (auto node = pending.rbegin(); node != pending.rend(); ++node) {
    copied = Add(copied, other.nodes_[*node - 1].id);
    copies[*node] = copied;
  }
  return copied;
}

std::vector<uint64_t> ScenePaths::Ids(uint32_t path) const {
  std::vector<uint64_t> ids(Length(path));
  for (uint32_t step = path; step != 0; step = nodes_[step - 1].parent)
    ids[nodes_[step - 1].length - 1] = nodes_[step - 1].id;
  return ids;
}

uint32_t ScenePaths::Ancestor(uint32_t path, uint32_t length) const {
  while (Length(path) > length) path = nodes_[path - 1].parent;
  return path;
}

uint64_t ScenePaths::IdAt(uint32_t path, uint32_t step) const {
  return nodes_[Ancestor(path, step + 1) - 1].id;
}

uint32_t ScenePaths::FirstDifference(uint32_t a, const ScenePaths& other, uint32_t b, uint32_t length) const {
  // Walks up both paths together; within one table the walk stops where they meet, as the steps above are shared.
  uint32_t first = length;
  for (uint32_t step = length; step > 0; --step) {
    if (this == &other && a == b) break;
    if (nodes_[a - 1].id != other.nodes_[b - 1].id) first = step - 1;
    a = nodes_[a - 1].parent;
    b = other.nodes_[b - 1].parent;
  }
  return first;
}

bool ScenePaths::SharesLeadingIds(uint32_t path, std::span<const uint64_t> ids, uint64_t length) const {
  if (ids.size() < length || Length(path) < length) return false;
  for (uint32_t step = Ancestor(path, static_cast<uint32_t>(length)); step != 0; step = nodes_[step - 1].parent) {
    if (nodes_[step - 1].id != ids[nodes_[step - 1].length - 1]) return false;
  }
  return true;
}

bool ScenePaths::Before(uint32_t a, const ScenePaths& other, uint32_t b) const {
  const uint32_t length = std::min(Length(a), other.Length(b));
  const uint32_t cut_a = Ancestor(a, length);
  const uint32_t cut_b = other.Ancestor(b, length);
  const uint32_t first = FirstDifference(cut_a, other, cut_b, length);
  if (first == length) return Length(a) < other.Length(b);
  return IdAt(cut_a, first) < other.IdAt(cut_b, first);
}

bool ScenePaths::SameIds(uint32_t a, const ScenePaths& other, uint32_t b) const {
  const uint32_t length = Length(a);
  return length == other.Length(b) && FirstDifference(a, other, b, length) == length;
}

uint64_t ScenePaths::HashOf(uint32_t path) const {
  // Mixed from the innermost step out, which needs no buffer; equal ids give equal hashes in any table.
  uint64_t hash = Length(path);
  for (uint32_t step = path; step != 0; step = nodes_[step - 1].parent) {
    hash ^= nodes_[step - 1].id + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2);
  }
  return hash;
}

ScenePlacements::ScenePlacements(std::vector<SceneInstance> instances, ScenePaths paths)
    : list_(std::make_shared<const List>(List{std::move(instances), std::move(paths)})) {}

std::vector<uint64_t> ScenePlacements::PathOf(const SceneInstance& instance) const {
  return Paths().Ids(instance.path);
}

const ScenePaths& ScenePlacements::Paths() const {
  static const ScenePaths kNone;
  return list_ ? list_->paths : kNone;
}

}  // namespace drawing
