// Screening an FBX file's node graph with a scan that keeps only its model ids and their connections, in the text
// form (tokens as the importer splits them) and the binary one (records skipped by their end offsets).
#include "detail/FbxNodeGraph.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "model/ExpandedElements.h"
#include "model/ValueChecks.h"

namespace interchange::detail {
namespace {

constexpr std::string_view kBinaryMagic = "Kaydara FBX Binary";
constexpr size_t kBinaryHeaderBytes = 27;  // the magic's 23 bytes and the version
// Files of this version and later give record offsets and counts in 64 bits.
constexpr uint32_t kWideRecordsVersion = 7500;

struct Link {
  uint64_t child;
  uint64_t parent;
};

// What the scans keep: the ids of the file's models and the connections that place one under another or under the
// root (id 0); a connection to one of a model's properties places nothing.
struct Graph {
  std::unordered_set<uint64_t> models;
  std::vector<Link> links;

  // A connection record's first values: its kind ("OO", "OP" or "PP"), child, parent and the property it names.
  void Connect(std::string_view kind, std::optional<uint64_t> child, std::optional<uint64_t> parent,
               std::string_view property) {
    if (kind == "PP" || !child || !parent || (kind == "OP" && !property.empty())) return;
    links.push_back({*child, *parent});
  }
};

std::optional<uint64_t> ParseId(std::string_view text) {
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string_view Unquoted(std::string_view token) {
  if (token.size() >= 2 && token.front() == '"' && token.back() == '"') return token.substr(1, token.size() - 2);
  return token;
}

// The text form: comments from ';' to the line's end, quoted strings, and words that end at white space, a comma, a
// brace or a colon, which makes the word before it a record's name. A record's values run to the next name or
// brace.
class TextScan {
 public:
  explicit TextScan(Graph& graph) : graph_(graph) {}

  void Read(std::string_view text) {
    size_t word = std::string_view::npos;
    const auto end_word = [&](size_t at) {
      if (word != std::string_view::npos) Value(text.substr(word, at - word));
      word = std::string_view::npos;
    };
    for (size_t at = 0; at < text.size(); ++at) {
      const char c = text[at];
      if (c == '"') {
        end_word(at);
        const size_t close = text.find('"', at + 1);
        const size_t stop = close == std::string_view::npos ? text.size() : close + 1;
        Value(text.substr(at, stop - at));
        at = stop - 1;
      } else if (c == ';') {
        end_word(at);
        at = std::min(text.find('\n', at), text.size());
      } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',') {
        end_word(at);
      } else if (c == '{' || c == '}') {
        end_word(at);
        Brace(c == '{');
      } else if (c == ':') {
        const std::string_view name =
            word == std::string_view::npos ? std::string_view() : text.substr(word, at - word);
        word = std::string_view::npos;
        Name(name);
      } else if (word == std::string_view::npos) {
        word = at;
      }
    }
    end_word(text.size());
    Finish();
  }

 private:
  void Name(std::string_view name) {
    Finish();
    name_ = name;
    name_depth_ = depth_;
  }
  void Value(std::string_view value) {
    if (count_ < values_.size()) values_[count_++] = value;
  }
  void Brace(bool open) {
    const std::string_view opened = name_;
    Finish();
    if (open) {
      if (depth_ == 0) top_ = opened;
      ++depth_;
    } else if (depth_ > 0) {
      --depth_;
      if (depth_ == 0) top_ = {};
    }
    name_ = {};
  }
  // The record read so far is whole.
  void Finish() {
    if (name_depth_ == 1 && depth_ == 1) {
      if (top_ == "Objects" && name_ == "Model" && count_ >= 1) {
        if (const std::optional<uint64_t> id = ParseId(values_[0])) graph_.models.insert(*id);
      }
      if (top_ == "Connections" && name_ == "C" && count_ >= 3) {
        graph_.Connect(Unquoted(values_[0]), ParseId(values_[1]), ParseId(values_[2]),
                       count_ >= 4 ? Unquoted(values_[3]) : std::string_view());
      }
    }
    name_ = {};
    count_ = 0;
  }

  Graph& graph_;
  int depth_ = 0;
  std::string_view top_;   // the name of the top record whose values are being read
  std::string_view name_;  // the record being read
  int name_depth_ = -1;
  std::array<std::string_view, 4> values_;
  size_t count_ = 0;
};

// The binary form: records of an end offset, a property count, the properties' length, a name and properties,
// then the records they hold, a record of zeros closing each list of them.
class BinaryScan {
 public:
  BinaryScan(std::span<const uint8_t> file, Graph& graph) : file_(file), graph_(graph) {}

  void Read() {
    wide_ = Word(kBinaryHeaderBytes - 4, 4) >= kWideRecordsVersion;
    size_t at = kBinaryHeaderBytes;
    while (const std::optional<Record> top = RecordAt(at, file_.size())) {
      at = top->end;
      if (top->name != "Objects" && top->name != "Connections") continue;
      size_t inner = top->children;
      while (const std::optional<Record> record = RecordAt(inner, top->end)) {
        inner = record->end;
        if (top->name == "Objects" && record->name == "Model") {
          size_t property = record->properties;
          if (const std::optional<uint64_t> id = Integer(property, record->children)) graph_.models.insert(*id);
        } else if (top->name == "Connections" && record->name == "C") {
          ReadConnection(*record);
        }
      }
    }
  }

 private:
  struct Record {
    std::string_view name;
    size_t properties;  // where its properties start
    size_t children;    // where the records it holds start
    size_t end;
  };

  uint64_t Word(size_t at, size_t bytes) const {
    uint64_t value = 0;
    for (size_t i = 0; i < bytes; ++i) value |= uint64_t{file_[at + i]} << (8 * i);
    return value;
  }

  // The record at `at` within a list ending at `end`; none at the list's closing record or where the bytes do not
  // hold a record.
  std::optional<Record> RecordAt(size_t at, size_t end) const {
    const size_t word = wide_ ? 8 : 4;
    if (at > end || end - at < 3 * word + 1) return std::nullopt;
    const uint64_t record_end = Word(at, word);
    const uint64_t property_bytes = Word(at + 2 * word, word);
    const size_t name_size = file_[at + 3 * word];
    const size_t name_at = at + 3 * word + 1;
    if (record_end == 0 || record_end > end || record_end <= at || name_size > record_end - name_at) {
      return std::nullopt;
    }
    const size_t properties = name_at + name_size;
    if (property_bytes > record_end - properties) return std::nullopt;
    return Record{{reinterpret_cast<const char*>(file_.data() + name_at), name_size},
                  properties,
                  properties + static_cast<size_t>(property_bytes),
                  static_cast<size_t>(record_end)};
  }

  // An 8-byte integer property at `at`, which moves past it.
  std::optional<uint64_t> Integer(size_t& at, size_t end) const {
    if (at >= end || file_[at] != 'L' || end - at < 9) return std::nullopt;
    const uint64_t value = Word(at + 1, 8);
    at += 9;
    return value;
  }
  // A string property at `at`, which moves past it.
  std::optional<std::string_view> String(size_t& at, size_t end) const {
    if (at >= end || (file_[at] != 'S' && file_[at] != 'R') || end - at < 5) return std::nullopt;
    const uint64_t size = Word(at + 1, 4);
    if (size > end - at - 5) return std::nullopt;
    const std::string_view text(reinterpret_cast<const char*>(file_.data() + at + 5), size);
    at += 5 + size;
    return text;
  }

  void ReadConnection(const Record& record) {
    size_t at = record.properties;
    const std::optional<std::string_view> kind = String(at, record.children);
    if (!kind) return;
    const std::optional<uint64_t> child = Integer(at, record.children);
    const std::optional<uint64_t> parent = Integer(at, record.children);
    const std::optional<std::string_view> property = String(at, record.children);
    graph_.Connect(*kind, child, parent, property.value_or(std::string_view()));
  }

  std::span<const uint8_t> file_;
  Graph& graph_;
  bool wide_ = false;
};

// The most levels of models below the root on any path; none for a loop. Each model is walked once.
std::optional<uint64_t> DeepestLevel(const model::PlacementGraph& graph) {
  constexpr uint64_t kUnknown = ~uint64_t{0}, kOpen = kUnknown - 1;
  std::vector<uint64_t> deepest(graph.placed.size(), kUnknown);
  std::vector<std::pair<uint32_t, size_t>> stack{{0, 0}};  // a definition and its next placement
  deepest[0] = kOpen;
  while (!stack.empty()) {
    auto& [definition, next] = stack.back();
    const std::vector<uint32_t>& placed = graph.placed[definition];
    if (next == placed.size()) {
      uint64_t most = 0;
      for (const uint32_t child : placed) most = std::max(most, deepest[child] + 1);
      deepest[definition] = most;
      stack.pop_back();
      continue;
    }
    const uint32_t child = placed[next++];
    if (deepest[child] == kOpen) return std::nullopt;
    if (deepest[child] != kUnknown) continue;
    deepest[child] = kOpen;
    stack.emplace_back(child, 0);
  }
  return deepest[0];
}

}  // namespace

std::optional<std::string> ScreenFbxNodeGraph(std::span<const uint8_t> file) {
  Graph read;
  if (file.size() >= kBinaryHeaderBytes && std::memcmp(file.data(), kBinaryMagic.data(), kBinaryMagic.size()) == 0) {
    BinaryScan(file, read).Read();
  } else {
    TextScan(read).Read({reinterpret_cast<const char*>(file.data()), file.size()});
  }
  // Definition 0 is the root, definition k + 1 the k-th model met.
  std::unordered_map<uint64_t, uint32_t> definition;
  for (const uint64_t id : read.models) {
    if (id != 0) definition.emplace(id, static_cast<uint32_t>(definition.size() + 1));
  }
  model::PlacementGraph graph{std::vector<uint64_t>(definition.size() + 1, 0),
                              std::vector<std::vector<uint32_t>>(definition.size() + 1)};
  for (const auto& [child, parent] : read.links) {
    const auto placed = definition.find(child);
    const auto owner = parent == 0 ? std::optional<uint32_t>(0) : std::optional<uint32_t>();
    const auto parent_model = definition.find(parent);
    if (placed == definition.end() || (!owner && parent_model == definition.end())) continue;
    graph.placed[owner ? *owner : parent_model->second].push_back(placed->second);
  }
  const std::optional<uint64_t> deepest = DeepestLevel(graph);
  if (!deepest) return std::string("its models are connected to one another in a loop");
  if (*deepest > model::kMaxComponentNesting) return model::ComponentNestingMessage();
  if (model::ExceedsPlacedCopies(graph, 0)) return model::PlacedCopiesMessage();
  return std::nullopt;
}

}  // namespace interchange::detail
