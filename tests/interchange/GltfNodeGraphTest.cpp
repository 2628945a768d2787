// The glTF node-graph screen on the JSON as the worker gives it: each bound at its edge and just past it, numbers
// and names the importer's parser reads differently from a strict one, and members named twice.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "detail/GltfJsonText.h"
#include "detail/GltfNodeGraph.h"
#include "interchange/AssimpSceneConversion.h"
#include "model/ExpandedElements.h"
#include "model/ValueChecks.h"

namespace interchange::detail {
namespace {

std::string Document(const std::string& nodes, const std::string& scene_nodes) {
  return R"({"asset":{"version":"2.0"},"scenes":[{"nodes":[)" + scene_nodes + R"(]}],"nodes":[)" + nodes + "]}";
}

std::string Repeated(const std::string& item, uint64_t times) {
  std::string text;
  text.reserve((item.size() + 1) * times);
  for (uint64_t i = 0; i < times; ++i) text += (i > 0 ? "," : "") + item;
  return text;
}

// Nodes 0 .. levels - 1, each the child of the one before.
std::string Chain(uint64_t levels) {
  std::string text;
  for (uint64_t node = 0; node < levels; ++node) {
    text += std::string(node > 0 ? "," : "") +
            (node + 1 < levels ? R"({"children":[)" + std::to_string(node + 1) + "]}" : "{}");
  }
  return text;
}

std::optional<std::string> Screen(const std::string& file) {
  return ScreenGltfNodeGraph(GltfJsonForScan(std::span(reinterpret_cast<const uint8_t*>(file.data()), file.size())));
}

TEST(GltfNodeGraph, EachBoundHoldsAtItsEdgeAndRefusesJustPast) {
  const std::string copies = model::PlacedCopiesMessage();
  const std::string nodes = "it holds more than " + std::to_string(kMaxImportNodes) + " nodes";
  const std::string depth = "its JSON nests deeper than " + std::to_string(kMaxGltfJsonDepth) + " levels";
  const uint64_t most = model::kMaxPlacedCopies;
  struct Case {
    std::string what;
    std::string file;
    std::optional<std::string> refusal;
  };
  const std::vector<Case> cases = {
      // Node 0 and its child on every path through the scene's entries.
      {"placed copies at the limit", Document(R"({"children":[1]},{})", Repeated("0", most / 2)), std::nullopt},
      {"one placed copy more", Document(R"({"children":[1]},{},{})", Repeated("0", most / 2) + ",2"), copies},
      {"scene entries at the limit", Document("{}", Repeated("0", most)), std::nullopt},
      {"one scene entry more", Document("{}", Repeated("0", most + 1)), copies},
      {"nodes at the limit", Document(Repeated("{}", kMaxImportNodes), "0"), std::nullopt},
      {"one node more", Document(Repeated("{}", kMaxImportNodes + 1), "0"), nodes},
      {"nodes nested to the limit", Document(Chain(model::kMaxComponentNesting), "0"), std::nullopt},
      {"one level of nodes more", Document(Chain(model::kMaxComponentNesting + 1), "0"),
       model::ComponentNestingMessage()},
      {"nesting at the limit", std::string(kMaxGltfJsonDepth, '[') + std::string(kMaxGltfJsonDepth, ']'), std::nullopt},
      {"one level more", std::string(kMaxGltfJsonDepth + 1, '[') + std::string(kMaxGltfJsonDepth + 1, ']'), depth},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Screen(c.file), c.refusal);
  }
}

TEST(GltfNodeGraph, ReadsIndicesAndNamesAsTheImportersParserDoes) {
  const std::string twice = "its node 0 lists node 1 as its child twice, where a glTF node has one parent";
  struct Case {
    std::string what;
    std::string file;
    std::optional<std::string> refusal;
  };
  const std::vector<Case> cases = {
      // None of these is a node's index; the importer refuses the ones past the nodes itself.
      {"numbers that are no index",
       Document(R"({"children":[1e300,-1,1.0,"1",null,[1],18446744073709551615,4294967297,7]},{})", "0"), std::nullopt},
      {"minus zero is node 0", Document(R"({},{"children":[-0,0]})", "1"),
       "its node 1 lists node 0 as its child twice, where a glTF node has one parent"},
      {"only the first of two child lists", Document(R"({"children":[1],"children":[1]},{})", "0"), std::nullopt},
      {"only the first node array", R"({"nodes":[{"children":[1,1]},{}],"nodes":[{}]})", twice},
      {"a name in no valid UTF-8 before it", Document("{\"name\":\"\xC3(\xFF\"},{\"children\":[2,2]},{}", "0"),
       "its node 1 lists node 2 as its child twice, where a glTF node has one parent"},
      {"a lone surrogate before it", Document(R"({"name":"\udc00 \ud800"},{"children":[2,2]},{})", "0"),
       "its node 1 lists node 2 as its child twice, where a glTF node has one parent"},
      {"a binary glTF's JSON chunk",
       std::string("glTF\x02\0\0\0\0\0\0\0", 12) + std::string("\x21\0\0\0JSON", 8) +
           R"({"nodes":[{"children":[1,1]},{}]})",
       twice},
      // JSON neither parser reads: the importer says what is wrong.
      {"a NUL byte", std::string(R"({"nodes":[{"children":[1,)") + '\0' + "1]},{}]}", std::nullopt},
      {"cut short", R"({"nodes":[{"children":[1,1)", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Screen(c.file), c.refusal);
  }
}

// Version 1 keeps nodes and scenes in objects keyed by id and names them by id, in the text and in its binary
// container; the same graphs are refused in the same words, the nodes named by id.
TEST(GltfNodeGraph, ReadsVersion1AsItReadsVersion2) {
  const auto v1 = [](const std::string& nodes, const std::string& scene_nodes) {
    return R"({"asset":{"version":"1.0"},"scene":"s","scenes":{"s":{"nodes":[)" + scene_nodes + R"(]}},"nodes":{)" +
           nodes + "}}";
  };
  const auto binary = [](std::string json) {
    std::string bytes("glTF\x01\0\0\0\0\0\0\0", 12);
    for (const uint32_t word : {static_cast<uint32_t>(json.size()), uint32_t{0}}) {
      for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>(word >> shift & 0xFF));
    }
    return bytes + json;
  };
  std::string chain;  // "n0" .. "n39", each listing the next twice
  for (int k = 0; k < 40; ++k) {
    chain +=
        (k > 0 ? ",\"n" : "\"n") + std::to_string(k) + "\":" +
        (k < 39 ? R"({"children":["n)" + std::to_string(k + 1) + R"(","n)" + std::to_string(k + 1) + R"("]})" : "{}");
  }
  const std::string twice = R"(its node "n0" lists node "n1" as its child twice, where a glTF node has one parent)";
  const uint64_t most = model::kMaxPlacedCopies;
  struct Case {
    std::string what;
    std::string file;
    std::optional<std::string> refusal;
  };
  const std::vector<Case> cases = {
      {"a sound tree", v1(R"("a":{"children":["b","c"]},"b":{},"c":{})", R"("a")"), std::nullopt},
      {"a child listed twice", v1(chain, R"("n0")"), twice},
      {"in the binary container", binary(v1(chain, R"("n0")")), twice},
      {"a container whose content is not JSON", std::string("glTF\x01\0\0\0\0\0\0\0\x02\0\0\0\x01\0\0\0{}", 22),
       std::nullopt},
      {"two parents", v1(R"("a":{"children":["c"]},"b":{"children":["c"]},"c":{})", R"("a","b")"),
       R"(its node "c" is a child of both node "a" and node "b", where a glTF node has one parent)"},
      {"a loop", v1(R"("a":{},"b":{"children":["c"]},"c":{"children":["b"]})", R"("a")"),
       "its nodes list one another as children in a loop"},
      {"itself", v1(R"("a":{"children":["a"]})", R"("a")"), R"(its node "a" lists itself as its child)"},
      // Ids the file does not hold, numbers and members named twice are read as the importer reads them.
      {"ids the file does not hold", v1(R"("a":{"children":["x",0,1]})", R"("a","y")"), std::nullopt},
      {"only the first member of an id", v1(R"("a":{"children":["b"]},"b":{},"a":{"children":["b","b"]})", R"("a")"),
       std::nullopt},
      {"placed copies at the limit", v1(R"("a":{"children":["b"]},"b":{})", Repeated(R"("a")", most / 2)),
       std::nullopt},
      {"one placed copy more", v1(R"("a":{"children":["b"]},"b":{},"c":{})", Repeated(R"("a")", most / 2) + R"(,"c")"),
       model::PlacedCopiesMessage()},
      // Only the scene the importer reads places copies; without a scene named, every scene counts.
      {"another scene's copies",
       R"({"scene":"s","scenes":{"s":{"nodes":["a"]},"t":{"nodes":[)" + Repeated(R"("a")", most / 2 + 1) +
           R"(]}},"nodes":{"a":{"children":["b"]},"b":{}}})",
       std::nullopt},
      {"no scene named",
       R"({"scenes":{"s":{"nodes":["a"]},"t":{"nodes":[)" + Repeated(R"("a")", most / 2) +
           R"(]}},"nodes":{"a":{"children":["b"]},"b":{}}})",
       model::PlacedCopiesMessage()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Screen(c.file), c.refusal);
  }
}

// A scene lists only nodes without a parent: a node that is both is placed twice at one spot.
TEST(GltfNodeGraph, ANodeOfASceneThatIsAlsoAChildIsRefused) {
  const std::string both =
      "its node 1 is both a node of a scene and a child of node 0, where a scene lists only nodes without a parent";
  EXPECT_EQ(Screen(Document(R"({"children":[1]},{})", "0,1")), both);
  EXPECT_EQ(Screen(Document(R"({"children":[1]},{})", "1")), both);
  // In any scene, read or not.
  EXPECT_EQ(Screen(R"({"scene":0,"scenes":[{"nodes":[0]},{"nodes":[1]}],"nodes":[{"children":[1]},{}]})"), both);
  EXPECT_EQ(Screen(Document(R"({"children":[1]},{})", "0,0")), std::nullopt);
}

}  // namespace
}  // namespace interchange::detail
