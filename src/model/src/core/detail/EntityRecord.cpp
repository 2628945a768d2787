// Allocation of face records in large pages.
#include "core/detail/EntityRecord.h"

#include "core/detail/LargePageBlocks.h"

namespace model::detail {
namespace {

// Never destroyed: a model that outlives the static objects still gives its faces back.
LargePageBlocks& FaceBlocks() {
  static LargePageBlocks* const blocks = new LargePageBlocks(sizeof(FaceRecord));
  return *blocks;
}

}  // namespace

void* FaceRecord::operator new(size_t) {
  return FaceBlocks().Take();
}

void FaceRecord::operator delete(void* face) {
  FaceBlocks().Give(face);
}

}  // namespace model::detail
