// The run writer's edge, loop and face tables against the library builder's, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "project/detail/RunTableWriter.h"

namespace model::project {
namespace {

// One run of tables of every shape the writer takes, mixed so that vtables are shared across kinds and vectors of
// every length leave the next table on every alignment. `write` gets the table number, the builder's or the
// writer's way of writing, and returns the table's offset.
template <typename Edge, typename Loop, typename Face>
std::vector<uint32_t> WriteMixedRun(const Edge& edge, const Loop& loop, const Face& face) {
  std::vector<uint32_t> offsets;
  constexpr std::array<double, 9> kPlacement{1, 0, 0, 0, 1, 0, 0.25, 0.5, 1};
  // Three kinds in turn: 3k runs over every value of the edge's seven bits.
  for (uint32_t i = 0; i < 3 * 128; ++i) {
    const uint32_t bits = i % 128;
    switch (i % 3) {
      case 0:
        offsets.push_back(edge((bits & 1) != 0 ? i : 0, (bits & 2) != 0 ? i + 1 : 0, (bits & 4) != 0 ? 2 : -1,
                               (bits & 8) != 0, (bits & 16) != 0, (bits & 32) != 0, (bits & 64) != 0 ? 1 : -1));
        break;
      case 1: {
        std::vector<EdgeUse> uses;
        for (uint32_t k = 0; k <= i % 5; ++k) uses.emplace_back(i + k, k % 2 == 0);
        offsets.push_back(loop(std::span<const EdgeUse>(uses)));
        break;
      }
      default: {
        const std::vector<uint32_t> loops(1 + i % 4, i);
        offsets.push_back(face(std::span<const uint32_t>(loops), (bits & 1) != 0 ? 0 : -1, (bits & 2) != 0,
                               (bits & 4) != 0 ? std::span<const double>(kPlacement) : std::span<const double>(),
                               (bits & 8) != 0 ? 3 : -1));
        break;
      }
    }
  }
  return offsets;
}

TEST(RunTableWriterTest, WritesTheBytesAndOffsetsOfTheLibraryBuilder) {
  flatbuffers::FlatBufferBuilder builder;
  const std::vector<uint32_t> expected_offsets = WriteMixedRun(
      [&](uint32_t start, uint32_t end, int32_t material, bool soft, bool smooth, bool hidden, int32_t layer) {
        return CreateEdge(builder, start, end, material, soft, smooth, hidden, 0, layer).o;
      },
      [&](std::span<const EdgeUse> uses) {
        return CreateLoop(builder, builder.CreateVectorOfStructs(uses.data(), uses.size())).o;
      },
      [&](std::span<const uint32_t> loops, int32_t material, bool hidden, std::span<const double> placement,
          int32_t layer) {
        flatbuffers::Offset<flatbuffers::Vector<double>> uv = 0;
        if (!placement.empty()) uv = builder.CreateVector(placement.data(), placement.size());
        const auto loop_list = builder.CreateVector(loops.data(), loops.size());
        return CreateFace(builder, loop_list, material, -1, hidden, uv, 0, 0, layer).o;
      });
  const std::span<const uint8_t> expected(builder.GetCurrentBufferPointer(), builder.GetSize());

  std::vector<uint8_t> window(size_t{1} << 20, 0xAB);
  RunTableWriter writer(window.data() + window.size(), window.size());
  const std::vector<uint32_t> offsets = WriteMixedRun(
      [&](uint32_t start, uint32_t end, int32_t material, bool soft, bool smooth, bool hidden, int32_t layer) {
        return WriteEdgeTable(writer, start, end, material, soft, smooth, hidden, layer);
      },
      [&](std::span<const EdgeUse> uses) { return WriteLoopTable(writer, uses); },
      [&](std::span<const uint32_t> loops, int32_t material, bool hidden, std::span<const double> placement,
          int32_t layer) { return WriteFaceTable(writer, loops, material, hidden, placement, layer); });

  EXPECT_EQ(offsets, expected_offsets);
  ASSERT_EQ(writer.Size(), expected.size());
  const std::span<const uint8_t> written(window.data() + window.size() - writer.Size(), writer.Size());
  EXPECT_TRUE(std::ranges::equal(written, expected));
}

// A window too small for the next table is reported rather than written past.
TEST(RunTableWriterTest, RefusesToWritePastItsWindow) {
  std::vector<uint8_t> window(64);
  RunTableWriter writer(window.data() + window.size(), 16);
  EXPECT_THROW(
      {
        for (int i = 0; i < 4; ++i) (void)WriteEdgeTable(writer, 1, 2, 0, true, false, false, 0);
      },
      RunWindowOutgrown);
  EXPECT_LE(writer.Size(), 16u);
  EXPECT_TRUE(std::ranges::all_of(std::span(window).first(48), [](uint8_t byte) { return byte == 0; }));
}

}  // namespace
}  // namespace model::project
