// Disjoint sets over ordered ids: an id met for the first time is its own set, and finding a set's root points
// every id on the way straight at it.
#pragma once

#include <map>
#include <utility>

namespace model::detail::extrusion {

template <typename Id>
class UnionFind {
 public:
  Id Root(Id id) {
    Id root = id;
    while (true) {
      const Id parent = Parent(root);
      if (parent == root) break;
      root = parent;
    }
    while (id != root) id = std::exchange(parents_[id], root);
    return root;
  }
  // The root of `a` becomes the parent of the root of `b`.
  void Join(Id a, Id b) {
    const Id root_a = Root(a);
    parents_[Root(b)] = root_a;
  }

 private:
  Id Parent(Id id) { return parents_.try_emplace(id, id).first->second; }

  std::map<Id, Id> parents_;
};

}  // namespace model::detail::extrusion
