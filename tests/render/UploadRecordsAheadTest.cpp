// Upload records made a batch ahead: every mesh's records once, in order and in batches of the asked size, whether
// the batches are taken to the end or the maker is dropped halfway.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

#include "detail/UploadRecordsAhead.h"

namespace {

using drawing::MeshResource;

// Mesh i has i + 1 surface vertices at x = i, so its records tell which mesh they were made of.
std::vector<MeshResource> NumberedMeshes(size_t count) {
  std::vector<MeshResource> meshes(count);
  for (size_t i = 0; i < count; ++i) {
    meshes[i].vertices.resize(i + 1);
    for (drawing::MeshVertex& vertex : meshes[i].vertices) vertex.position = {static_cast<float>(i), 0.0f, 0.0f};
  }
  return meshes;
}

std::vector<const MeshResource*> PointersTo(const std::vector<MeshResource>& meshes) {
  std::vector<const MeshResource*> pointers;
  for (const MeshResource& mesh : meshes) pointers.push_back(&mesh);
  return pointers;
}

TEST(UploadRecordsAheadTest, HandsOutEveryMeshsRecordsOnceInOrderInBatches) {
  struct Case {
    size_t meshes;
    size_t batch;
  };
  for (const Case& c : std::vector<Case>{{0, 4}, {3, 4}, {4, 4}, {9, 4}, {40, 1}, {5, 0}}) {
    SCOPED_TRACE(testing::Message() << c.meshes << " meshes in batches of " << c.batch);
    const std::vector<MeshResource> meshes = NumberedMeshes(c.meshes);
    const std::vector<const MeshResource*> pointers = PointersTo(meshes);
    render::detail::UploadRecordsAhead ahead(pointers, c.batch);
    const size_t batch = c.batch == 0 ? 1 : c.batch;
    size_t next = 0;
    while (std::optional<std::vector<render::detail::MeshUploadRecords>> records = ahead.Next()) {
      ASSERT_FALSE(records->empty());
      EXPECT_EQ(records->size(), std::min(batch, c.meshes - next));
      for (const render::detail::MeshUploadRecords& mesh_records : *records) {
        ASSERT_LT(next, c.meshes);
        ASSERT_EQ(mesh_records.surface.size(), next + 1);
        EXPECT_EQ(mesh_records.surface.back().position[0], static_cast<float>(next));
        ++next;
      }
    }
    EXPECT_EQ(next, c.meshes);
    EXPECT_FALSE(ahead.Next().has_value());
  }
}

TEST(UploadRecordsAheadTest, DroppedHalfwayItStopsWithoutTheRest) {
  const std::vector<MeshResource> meshes = NumberedMeshes(64);
  const std::vector<const MeshResource*> pointers = PointersTo(meshes);
  for (const size_t taken : {0, 1, 5}) {
    SCOPED_TRACE(taken);
    render::detail::UploadRecordsAhead ahead(pointers, 2);
    for (size_t k = 0; k < taken; ++k) ASSERT_TRUE(ahead.Next().has_value());
    // Its destructor ends the maker's thread; a maker left waiting for a taker would hang the test here.
  }
}

}  // namespace
