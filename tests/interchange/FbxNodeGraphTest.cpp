// The FBX node-graph screen on text and binary files: the bounds at their edge and just past, loops, and
// connections that place nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "FbxFanOut.h"
#include "detail/FbxNodeGraph.h"
#include "model/ExpandedElements.h"
#include "model/ValueChecks.h"

namespace interchange::detail {
namespace {

using bench_fixtures::FbxRecord;

std::optional<std::string> Screen(const std::string& file) {
  return ScreenFbxNodeGraph(std::span(reinterpret_cast<const uint8_t*>(file.data()), file.size()));
}

// Models 1 .. `models` and the connections given as (kind, child, parent).
std::vector<FbxRecord> Records(int models, const std::vector<std::vector<FbxRecord::Value>>& links) {
  FbxRecord objects{"Objects", {}, {}};
  for (int64_t id = 1; id <= models; ++id) {
    objects.children.push_back({"Model", {id, "Model::m" + std::to_string(id), std::string("Null")}, {}});
  }
  FbxRecord connections{"Connections", {}, {}};
  for (const auto& link : links) connections.children.push_back({"C", link, {}});
  return {objects, connections};
}

std::string Text(const std::vector<FbxRecord>& records) {
  std::string text = "; FBX 7.4.0 project file\n";
  for (const FbxRecord& record : records) bench_fixtures::AppendFbxText(record, 0, text);
  return text;
}

std::string Binary(const std::vector<FbxRecord>& records) {
  std::string bytes("Kaydara FBX Binary  \0\x1a\0\xe8\x1c\0\0", 27);
  for (const FbxRecord& record : records) bench_fixtures::AppendFbxBinary(record, bytes);
  return bytes + std::string(13, '\0');
}

FbxRecord::Value Id(int64_t id) {
  return id;
}

// Models 1 .. levels, each connected to the one above `copies` times, model 1 to the root.
std::vector<FbxRecord> Chain(int levels, int copies) {
  std::vector<std::vector<FbxRecord::Value>> links{{std::string("OO"), Id(1), Id(0)}};
  for (int level = 2; level <= levels; ++level) {
    for (int copy = 0; copy < copies; ++copy) links.push_back({std::string("OO"), Id(level), Id(level - 1)});
  }
  return Records(levels, links);
}

TEST(FbxNodeGraph, EachBoundHoldsAtItsEdgeAndRefusesJustPast) {
  const std::string loop = "its models are connected to one another in a loop";
  const auto nesting = static_cast<int>(model::kMaxComponentNesting);
  // Paths through a chain of 2 copies per level: 2^levels - 1 copies below the root; 19 levels place 524,287, 20
  // levels 1,048,575.
  struct Case {
    std::string what;
    std::vector<FbxRecord> records;
    std::optional<std::string> refusal;
  };
  const std::vector<Case> cases = {
      {"copies under the limit", Chain(19, 2), std::nullopt},
      {"copies past the limit", Chain(20, 2), model::PlacedCopiesMessage()},
      {"the fan-out of two models a level, 16 levels", bench_fixtures::FbxFanOutRecords(16), std::nullopt},
      {"of 19 levels", bench_fixtures::FbxFanOutRecords(19), model::PlacedCopiesMessage()},
      {"nested to the limit", Chain(nesting, 1), std::nullopt},
      {"one level more", Chain(nesting + 1, 1), model::ComponentNestingMessage()},
      {"a loop",
       Records(
           3,
           {{std::string("OO"), Id(1), Id(0)}, {std::string("OO"), Id(2), Id(1)}, {std::string("OO"), Id(1), Id(2)}}),
       loop},
      {"a model under itself", Records(1, {{std::string("OO"), Id(1), Id(0)}, {std::string("OO"), Id(1), Id(1)}}),
       loop},
      // Not reached from the root: the importer builds none of it.
      {"a loop apart from the root", Records(2, {{std::string("OO"), Id(1), Id(2)}, {std::string("OO"), Id(2), Id(1)}}),
       std::nullopt},
      // Links to a property or between properties, and ids of no model, place nothing.
      {"links that place nothing",
       Records(2, {{std::string("OO"), Id(1), Id(0)},
                   {std::string("OP"), Id(2), Id(1), std::string("DiffuseColor")},
                   {std::string("OP"), Id(1), Id(2), std::string("Lcl Translation")},
                   {std::string("PP"), Id(2), Id(1), std::string("a"), Id(1), std::string("b")},
                   {std::string("OO"), Id(7), Id(2)},
                   {std::string("OO"), Id(2), Id(7)}}),
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Screen(Text(c.records)), c.refusal) << "text";
    EXPECT_EQ(Screen(Binary(c.records)), c.refusal) << "binary";
  }
}

// The text is split as the importer splits it: names end at a colon wherever lines break, comments and quoted
// strings hold no tokens.
TEST(FbxNodeGraph, ReadsTheTextAsTheImporterSplitsIt) {
  const std::string loop = "its models are connected to one another in a loop";
  const std::string models =
      "Objects: {\n Model: 1, \"Model::a\", \"Null\" {\n }\n Model: 2, \"Model::b;{\", \"Null\" {\n }\n}\n";
  EXPECT_EQ(Screen(models + "Connections: {\n C: \"OO\",1,0\n C: \"OO\",2,1 C: \"OO\",1,2\n}\n"), loop);
  EXPECT_EQ(Screen(models + "Connections: {\n C:\n \"OO\",\n 1,\n 0\n C: \"OO\",2,1,C: \"OO\",1,2}\n"), loop);
  EXPECT_EQ(Screen(models + "Connections: {\n C: \"OO\",1,0\n ; C: \"OO\",2,1\n C: \"OO\",1,2\n}\n"), std::nullopt);
  // Damaged files are left to the importer.
  EXPECT_EQ(Screen(models + "Connections: {\n C: \"OO\",1,0\n C: \"OO\",2"), std::nullopt);
  EXPECT_EQ(Screen("}}}: {{{\"" + models), std::nullopt);
}

TEST(FbxNodeGraph, DamagedBinaryRecordsEndTheScan) {
  const std::string whole = Binary(Chain(20, 2));
  EXPECT_EQ(Screen(whole), model::PlacedCopiesMessage());
  // Cut anywhere, or with an offset past its end, the scan stays within the bytes and reads what it can.
  for (size_t size = 27; size < whole.size(); size += 97) {
    SCOPED_TRACE(size);
    (void)Screen(whole.substr(0, size));
  }
  std::string spoiled = whole;
  spoiled[27] = '\xff';
  EXPECT_EQ(Screen(spoiled), std::nullopt);
}

}  // namespace
}  // namespace interchange::detail
