// Screening a glTF's node graph, in either version's form, with a scan of its JSON that keeps only the child and
// scene lists.
#include "detail/GltfNodeGraph.h"

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "interchange/AssimpSceneConversion.h"
#include "model/ExpandedElements.h"
#include "model/ValueChecks.h"

namespace interchange::detail {
namespace {

constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();

std::string MostNodesText() {
  return std::to_string(kMaxImportNodes);
}

// What a scan keeps: for each list it reads (a node's children, a scene's nodes), the entries that name a node; of
// members named twice only the first, as the importer reads. Files of version 2 hold nodes and scenes in arrays and
// name them by index (whole numbers below kMaxImportNodes); files of version 1 hold them in objects keyed by id and
// name them by id.
class NodeGraphScan : public nlohmann::json_sax<nlohmann::json> {
 public:
  struct Entry {
    uint32_t owner;  // the node listing a child, or the scene listing a node
    uint32_t node;
  };

  const std::optional<std::string>& Refusal() const { return refusal_; }
  uint32_t Nodes() const { return nodes_; }
  bool Keyed() const { return nodes_keyed_; }
  // A node's id in a file of version 1.
  const std::string& Id(uint32_t node) const { return ids_[node]; }
  // Whether the importer reads the scene: the one the file names. A file of version 1 that names none is counted
  // with all its scenes, whichever the importer may take.
  bool ReadsScene(uint32_t scene) const {
    if (!nodes_keyed_) return scene == default_scene_;
    const auto found = scene_index_.find(default_scene_id_);
    return found == scene_index_.end() || found->second == scene;
  }
  const std::vector<Entry>& Children() const { return nodes_keyed_ ? keyed_children_ : children_; }
  const std::vector<Entry>& SceneNodes() const { return nodes_keyed_ ? keyed_scene_nodes_ : scene_nodes_; }

  // The entries by id, once the whole file has given its nodes' ids.
  void ResolveIds() {
    for (const auto& [owner, id] : child_ids_) Resolve(owner, id, keyed_children_);
    for (const auto& [owner, id] : scene_node_ids_) Resolve(owner, id, keyed_scene_nodes_);
  }

  bool null() override { return BeginValue(); }
  bool boolean(bool) override { return BeginValue(); }
  // "-0" is the index 0 to the importer's parser; other negative numbers are no index.
  bool number_integer(number_integer_t value) override { return value == 0 ? Index(0) : BeginValue(); }
  bool number_unsigned(number_unsigned_t value) override { return Index(value); }
  bool number_float(number_float_t, const string_t&) override { return BeginValue(); }
  bool binary(binary_t&) override { return BeginValue(); }
  bool string(string_t& value) override {
    if (!BeginValue()) return false;
    if (depth_ == 1 && top_ == Top::kScene) {
      default_scene_id_ = value;
      return true;
    }
    if (depth_ != 4 || !in_list_) return true;
    if (!Counted(top_ == Top::kNodes ? child_ids_.size() : scene_node_ids_.size())) return false;
    (top_ == Top::kNodes ? child_ids_ : scene_node_ids_).emplace_back(element_, value);
    return true;
  }
  bool start_object(std::size_t) override { return BeginValue() && Open(false); }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return BeginValue() && Open(true); }
  bool end_array() override { return Close(); }
  bool key(string_t& name) override {
    if (depth_ == 1) {
      top_ = Top::kOther;
      if (name == "nodes" && !seen_nodes_) top_ = Top::kNodes, seen_nodes_ = true;
      if (name == "scenes" && !seen_scenes_) top_ = Top::kScenes, seen_scenes_ = true;
      if (name == "scene" && !seen_scene_) top_ = Top::kScene, seen_scene_ = true;
    } else if (depth_ == 2 && top_container_ && top_keyed_) {
      return KeyedElement(name);
    } else if (depth_ == 3 && top_container_ && element_ != kNone) {
      const bool list = (top_ == Top::kNodes && name == "children") || (top_ == Top::kScenes && name == "nodes");
      list_member_ = list && !seen_list_;
      seen_list_ = seen_list_ || list;
    }
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  enum class Top : uint8_t { kOther, kNodes, kScenes, kScene };

  // Every value in a top array is one element, whatever it is: the importer numbers them all.
  bool BeginValue() {
    if (depth_ != 2 || !top_container_ || top_keyed_) return true;
    if (top_ == Top::kNodes) {
      if (nodes_ >= kMaxImportNodes) return Refuse("it holds more than " + MostNodesText() + " nodes");
      element_ = nodes_++;
    } else if (top_ == Top::kScenes) {
      element_ = scenes_++;
    }
    return true;
  }

  // A member of a top object is one element under its id; the importer finds an id's first member only.
  bool KeyedElement(const std::string& id) {
    element_ = kNone;
    if (top_ == Top::kNodes) {
      if (node_index_.contains(id)) return true;
      if (nodes_ >= kMaxImportNodes) return Refuse("it holds more than " + MostNodesText() + " nodes");
      element_ = nodes_++;
      node_index_.emplace(id, element_);
      ids_.push_back(id);
    } else if (!scene_index_.contains(id)) {
      element_ = scenes_++;
      scene_index_.emplace(id, element_);
    }
    return true;
  }

  bool Counted(size_t entries) {
    if (top_ == Top::kNodes && entries >= kMaxImportNodes) {
      return Refuse("its nodes list more than " + MostNodesText() + " children");
    }
    // Each entry places at least one copy.
    if (top_ == Top::kScenes && entries >= model::kMaxPlacedCopies) return Refuse(model::PlacedCopiesMessage());
    return true;
  }

  bool Index(uint64_t value) {
    if (!BeginValue()) return false;
    if (depth_ == 1 && top_ == Top::kScene) {
      if (value <= kNone) default_scene_ = static_cast<uint32_t>(value);
      return true;
    }
    if (depth_ != 4 || !in_list_ || value >= kMaxImportNodes) return true;
    if (!Counted(top_ == Top::kNodes ? children_.size() : scene_nodes_.size())) return false;
    (top_ == Top::kNodes ? children_ : scene_nodes_).push_back({element_, static_cast<uint32_t>(value)});
    return true;
  }

  void Resolve(uint32_t owner, const std::string& id, std::vector<Entry>& into) const {
    if (const auto found = node_index_.find(id); found != node_index_.end()) into.push_back({owner, found->second});
  }

  bool Open(bool array) {
    if (depth_ >= kMaxGltfJsonDepth) {
      return Refuse("its JSON nests deeper than " + std::to_string(kMaxGltfJsonDepth) + " levels");
    }
    if (depth_ == 1) {
      top_container_ = top_ == Top::kNodes || top_ == Top::kScenes;
      top_keyed_ = !array;
      if (top_ == Top::kNodes) nodes_keyed_ = !array;
    }
    if (depth_ == 2) seen_list_ = false, list_member_ = false;
    if (depth_ == 3) in_list_ = array && list_member_;
    ++depth_;
    return true;
  }
  bool Close() {
    --depth_;
    if (depth_ == 3) in_list_ = false, list_member_ = false;
    if (depth_ == 1) top_container_ = false, top_ = Top::kOther;
    return true;
  }

  bool Refuse(std::string why) {
    refusal_ = std::move(why);
    return false;
  }

  int depth_ = 0;
  Top top_ = Top::kOther;
  bool top_container_ = false;  // the top member being read holds nodes or scenes
  bool top_keyed_ = false;      // ... in an object, by id
  bool nodes_keyed_ = false;    // the file's nodes are keyed by id
  bool seen_nodes_ = false, seen_scenes_ = false, seen_scene_ = false;
  bool seen_list_ = false;    // the element being read has had its list member
  bool list_member_ = false;  // the member being read is that list
  bool in_list_ = false;      // reading the entries of that list
  uint32_t nodes_ = 0, scenes_ = 0;
  uint32_t element_ = 0;  // the node or scene being read; kNone for a second member of one id
  uint32_t default_scene_ = 0;
  std::string default_scene_id_;
  std::vector<Entry> children_, scene_nodes_;
  std::vector<std::string> ids_;
  std::unordered_map<std::string, uint32_t> node_index_, scene_index_;
  std::vector<std::pair<uint32_t, std::string>> child_ids_, scene_node_ids_;
  std::vector<Entry> keyed_children_, keyed_scene_nodes_;
  std::optional<std::string> refusal_;
};

std::string NodeName(const NodeGraphScan& scan, uint32_t node) {
  return scan.Keyed() ? "node \"" + scan.Id(node) + "\"" : "node " + std::to_string(node);
}

// The refusal of a node listed as a child twice, if any; `parents` gets each node's parent.
std::optional<std::string> SecondParent(const NodeGraphScan& scan, std::vector<uint32_t>& parents) {
  parents.assign(scan.Nodes(), kNone);
  const auto name = [&scan](uint32_t node) { return NodeName(scan, node); };
  for (const auto& [parent, child] : scan.Children()) {
    if (child >= scan.Nodes()) continue;
    if (parent == child) return "its " + name(child) + " lists itself as its child";
    const uint32_t first = std::exchange(parents[child], parent);
    if (first == kNone) continue;
    if (first == parent) {
      return "its " + name(parent) + " lists " + name(child) + " as its child twice, where a glTF node has one parent";
    }
    return "its " + name(child) + " is a child of both " + name(first) + " and " + name(parent) +
           ", where a glTF node has one parent";
  }
  return std::nullopt;
}

// The refusal of a node that a scene lists and that is a child too: placed twice at one spot.
std::optional<std::string> SceneNodeWithParent(const NodeGraphScan& scan, const std::vector<uint32_t>& parents) {
  for (const auto& [scene, node] : scan.SceneNodes()) {
    if (node >= scan.Nodes() || parents[node] == kNone) continue;
    return "its " + NodeName(scan, node) + " is both a node of a scene and a child of " +
           NodeName(scan, parents[node]) + ", where a scene lists only nodes without a parent";
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ScreenGltfNodeGraph(std::string_view json) {
  NodeGraphScan scan;
  const bool read =
      nlohmann::json::sax_parse(json.begin(), json.end(), &scan, nlohmann::json::input_format_t::json, false);
  if (scan.Refusal()) return scan.Refusal();
  if (!read) return std::nullopt;
  scan.ResolveIds();
  std::vector<uint32_t> parents;
  if (std::optional<std::string> refusal = SecondParent(scan, parents)) return refusal;
  // Definition 0 stands for the scene the importer reads, placing its nodes; definition k + 1 for node k.
  const uint32_t nodes = scan.Nodes();
  model::PlacementGraph graph{std::vector<uint64_t>(size_t{nodes} + 1, 0),
                              std::vector<std::vector<uint32_t>>(size_t{nodes} + 1)};
  for (const auto& [parent, child] : scan.Children()) {
    if (child < nodes) graph.placed[size_t{parent} + 1].push_back(child + 1);
  }
  // With one parent each, nodes in a loop are the ones no walk from a node without a parent reaches. The importer
  // reads a node's children by recursion, which a chain of thousands of nodes takes past its stack; a model holds
  // fewer levels than that anyway.
  std::vector<std::pair<uint32_t, uint64_t>> stack;  // a definition and its depth
  for (uint32_t node = 0; node < nodes; ++node) {
    if (parents[node] == kNone) stack.emplace_back(node + 1, 1);
  }
  uint32_t reached = 0;
  while (!stack.empty()) {
    const auto [definition, depth] = stack.back();
    stack.pop_back();
    if (depth > model::kMaxComponentNesting) return model::ComponentNestingMessage();
    ++reached;
    for (const uint32_t child : graph.placed[definition]) stack.emplace_back(child, depth + 1);
  }
  if (reached < nodes) return std::string("its nodes list one another as children in a loop");
  if (std::optional<std::string> refusal = SceneNodeWithParent(scan, parents)) return refusal;
  for (const auto& [scene, node] : scan.SceneNodes()) {
    if (scan.ReadsScene(scene) && node < nodes) graph.placed[0].push_back(node + 1);
  }
  if (model::ExceedsPlacedCopies(graph, 0)) return model::PlacedCopiesMessage();
  return std::nullopt;
}

}  // namespace interchange::detail
