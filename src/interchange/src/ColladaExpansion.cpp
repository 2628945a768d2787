// What a COLLADA document's visual scenes expand to: nested nodes and node instances walked as a graph of
// definitions, each node walked once however often it is placed, before Assimp copies a subtree per placement.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "detail/MeshFileScreen.h"
#include "model/ExpandedElements.h"

namespace interchange::detail {
namespace {

struct Tag {
  std::string_view name;  // local name, after any prefix
  std::string_view attributes;
  bool closing = false;
  bool empty = false;
};

// The next start or end tag from `at`, skipping comments, CDATA, declarations and processing instructions; none at
// the end or at a tag that never closes.
std::optional<Tag> NextTag(std::string_view xml, size_t& at) {
  while (true) {
    const size_t open = xml.find('<', at);
    if (open == std::string_view::npos) return std::nullopt;
    const std::string_view rest = xml.substr(open);
    std::string_view until = ">";
    if (rest.starts_with("<!--")) {
      until = "-->";
    } else if (rest.starts_with("<![CDATA[")) {
      until = "]]>";
    } else if (rest.starts_with("<?")) {
      until = "?>";
    }
    if (until != ">" || rest.starts_with("<!")) {
      const size_t end = xml.find(until, open + 2);
      if (end == std::string_view::npos) return std::nullopt;
      at = end + until.size();
      continue;
    }
    // The tag ends at the first '>' outside a quoted value.
    size_t end = open + 1;
    char quote = 0;
    for (; end < xml.size(); ++end) {
      const char c = xml[end];
      if (quote != 0) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        break;
      }
    }
    if (end == xml.size()) return std::nullopt;
    at = end + 1;
    Tag tag;
    std::string_view body = xml.substr(open + 1, end - open - 1);
    if (body.starts_with('/')) {
      tag.closing = true;
      body.remove_prefix(1);
    }
    if (body.ends_with('/')) {
      tag.empty = true;
      body.remove_suffix(1);
    }
    const size_t name_end = body.find_first_of(" \t\r\n");
    tag.name = body.substr(0, name_end);
    tag.attributes = name_end == std::string_view::npos ? std::string_view() : body.substr(name_end);
    if (const size_t colon = tag.name.rfind(':'); colon != std::string_view::npos) tag.name.remove_prefix(colon + 1);
    return tag;
  }
}

// The raw value of an attribute (references are left as written: ids and counts need none).
std::string_view Attribute(std::string_view attributes, std::string_view name) {
  size_t at = 0;
  while (at < attributes.size()) {
    const size_t equals = attributes.find('=', at);
    if (equals == std::string_view::npos) return {};
    std::string_view key = attributes.substr(at, equals - at);
    while (!key.empty() && (key.front() == ' ' || key.front() == '\t' || key.front() == '\r' || key.front() == '\n'))
      key.remove_prefix(1);
    while (!key.empty() && (key.back() == ' ' || key.back() == '\t' || key.back() == '\r' || key.back() == '\n'))
      key.remove_suffix(1);
    const size_t open = attributes.find_first_of("\"'", equals);
    if (open == std::string_view::npos) return {};
    const size_t close = attributes.find(attributes[open], open + 1);
    if (close == std::string_view::npos) return {};
    if (key == name) return attributes.substr(open + 1, close - open - 1);
    at = close + 1;
  }
  return {};
}

}  // namespace

std::optional<std::string> ScreenColladaExpansion(std::string_view xml) {
  // Definition 0 stands for the scenes, which place their top nodes; each <node> element is one more.
  model::PlacementGraph graph{{0}, {{}}};
  std::unordered_map<std::string_view, uint32_t> nodes_by_id;
  struct Reference {
    uint32_t node;
    std::string_view target;  // without the '#'
  };
  std::vector<Reference> node_instances;
  std::vector<uint32_t> open_nodes;
  uint32_t scene_depth = 0;  // open <visual_scene> elements
  size_t at = 0;
  while (const std::optional<Tag> tag = NextTag(xml, at)) {
    if (tag->name == "node") {
      if (tag->closing) {
        if (!open_nodes.empty()) open_nodes.pop_back();
        continue;
      }
      const auto node = static_cast<uint32_t>(graph.own.size());
      graph.own.push_back(0);
      graph.placed.emplace_back();
      if (!open_nodes.empty()) {
        graph.placed[open_nodes.back()].push_back(node);
      } else if (scene_depth > 0) {
        graph.placed[0].push_back(node);
      }
      if (const std::string_view id = Attribute(tag->attributes, "id"); !id.empty()) nodes_by_id.try_emplace(id, node);
      if (!tag->empty) open_nodes.push_back(node);
    } else if (tag->name == "visual_scene") {
      if (tag->closing) {
        scene_depth -= scene_depth > 0 ? 1 : 0;
      } else if (!tag->empty) {
        ++scene_depth;
      }
    } else if (!tag->closing && !open_nodes.empty() &&
               (tag->name == "instance_node" || tag->name == "instance_geometry")) {
      // A geometry shown is one copy of its mesh, which Assimp builds once however often it is shown.
      if (tag->name == "instance_geometry") {
        ++graph.own[open_nodes.back()];
        continue;
      }
      std::string_view url = Attribute(tag->attributes, "url");
      if (url.starts_with('#')) url.remove_prefix(1);
      node_instances.push_back({open_nodes.back(), url});
    }
  }
  for (const auto& [node, target] : node_instances) {
    if (const auto found = nodes_by_id.find(target); found != nodes_by_id.end()) {
      graph.placed[node].push_back(found->second);
    }
  }
  // Assimp builds a node for every path that reaches one, and a node that places others becomes a group: one more
  // definition for each such path, counted against the same limit.
  for (size_t node = 1; node < graph.own.size(); ++node) {
    if (!graph.placed[node].empty()) ++graph.own[node];
  }
  const std::optional<uint64_t> count = model::CountPlacedCopies(graph, 0, model::kMaxPlacedCopies + 1);
  if (!count) return "its nodes place one another in a loop";
  if (*count > model::kMaxPlacedCopies) return model::PlacedCopiesMessage();
  return std::nullopt;
}

}  // namespace interchange::detail
