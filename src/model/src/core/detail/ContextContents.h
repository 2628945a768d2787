// Drawing contexts (the root and each definition's contents) as sorted member lists, and the list numbering.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/detail/MemberIds.h"
#include "model/ContextCapacity.h"
#include "model/EntityType.h"
#include "model/Id.h"

namespace model::detail {

// Member lists by number. 0 to 10 are lists of a context; 11 to 13 are model-wide and ignore the context.
// The writer, the journal and the query indices share this numbering.
enum class ListNumber : uint32_t {
  kElements = 0,  // edges, faces, component instances and groups, besides their own lists
  kVertices = 1,
  kGuides = 2,
  kAnnotations = 3,  // texts, linear dimensions, section planes
  kEdges = 4,
  kCurves = 5,  // curves and arc curves
  kEdgeUses = 6,
  kLoops = 7,
  kFaces = 8,
  kInstances = 9,
  kGroups = 10,
  kDefinitions = 11,
  kMaterials = 12,
  kLayers = 13,
};

inline constexpr uint32_t kListNumberCount = 14;

constexpr bool IsContextList(ListNumber list) {
  return static_cast<uint32_t>(list) <= 10;
}
// Lists 1 to 10 say which context owns an entity; the elements list and the model-wide lists do not.
constexpr bool IsOwningList(ListNumber list) {
  const auto number = static_cast<uint32_t>(list);
  return number >= 1 && number <= 10;
}

// The list in which an entity of each type lives, indexed by type.
inline constexpr std::array<ListNumber, kEntityTypeCount> kMemberListOfType{
    ListNumber::kVertices,    ListNumber::kEdges,       ListNumber::kCurves,    ListNumber::kCurves,
    ListNumber::kLoops,       ListNumber::kEdgeUses,    ListNumber::kFaces,     ListNumber::kDefinitions,
    ListNumber::kInstances,   ListNumber::kGroups,      ListNumber::kMaterials, ListNumber::kGuides,
    ListNumber::kAnnotations, ListNumber::kAnnotations, ListNumber::kLayers,    ListNumber::kAnnotations,
};

constexpr ListNumber MemberListOfType(EntityType type) {
  return kMemberListOfType[static_cast<uint32_t>(type)];
}

// Groups and component instances: the records that place a definition's contents.
constexpr bool IsContainerType(EntityType type) {
  return type == EntityType::kGroup || type == EntityType::kComponentInstance;
}

// Edges, faces, component instances and groups are also members of the elements list.
constexpr bool IsElementType(EntityType type) {
  return type == EntityType::kEdge || type == EntityType::kFace || type == EntityType::kComponentInstance ||
         type == EntityType::kGroup;
}

// A plain ascending list of distinct ids, for lists gathered apart from the model's own member lists.
using IdList = std::vector<EntityId>;

struct ContextContents {
  bool live = true;
  MemberIds elements;
  MemberIds vertices;
  MemberIds guides;
  MemberIds annotations;
  MemberIds edges;
  MemberIds curves;
  MemberIds edge_uses;
  MemberIds loops;
  MemberIds faces;
  MemberIds instances;
  MemberIds groups;

  // Reserves the lists from the hints; the elements list for edges, faces, instances and groups together.
  void Reserve(const ContextCapacity& capacity);

  friend bool operator==(const ContextContents&, const ContextContents&) = default;
};

struct ContextListEntry {
  MemberIds ContextContents::*member;
  ListNumber list;
};

// The eleven lists of a context in list-number order, for code that treats them alike.
inline constexpr std::array<ContextListEntry, 11> kContextLists{{
    {&ContextContents::elements, ListNumber::kElements},
    {&ContextContents::vertices, ListNumber::kVertices},
    {&ContextContents::guides, ListNumber::kGuides},
    {&ContextContents::annotations, ListNumber::kAnnotations},
    {&ContextContents::edges, ListNumber::kEdges},
    {&ContextContents::curves, ListNumber::kCurves},
    {&ContextContents::edge_uses, ListNumber::kEdgeUses},
    {&ContextContents::loops, ListNumber::kLoops},
    {&ContextContents::faces, ListNumber::kFaces},
    {&ContextContents::instances, ListNumber::kInstances},
    {&ContextContents::groups, ListNumber::kGroups},
}};

}  // namespace model::detail
