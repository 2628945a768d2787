// Project buffers for tests that build long lists with the library's builder, where JSON text would be slow.
#pragma once

#include <cstdint>
#include <vector>

#include "project/detail/ProjectFile_generated.h"

namespace model::project::test {

template <typename T>
using TableVector = flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<T>>>;

// Lists of the root contents that a test fills; any left unset is written empty.
struct RootLists {
  flatbuffers::Offset<flatbuffers::Vector<const Vec3*>> vertices;
  TableVector<Edge> edges;
  TableVector<Loop> loops;
  TableVector<Face> faces;
};

// Finishes a size-prefixed project of version 1 in `builder`, without materials or definitions, holding `root` and,
// when given, document plugin data; returns its bytes.
std::vector<uint8_t> FinishProject(flatbuffers::FlatBufferBuilder& builder, const RootLists& root,
                                   TableVector<KeyValue> plugin_data = 0);

}  // namespace model::project::test
