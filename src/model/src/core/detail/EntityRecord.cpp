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

thread_local FaceAllocationBatch* current_batch = nullptr;

}  // namespace

FaceAllocationBatch::FaceAllocationBatch(size_t faces) : blocks_(FaceBlocks().TakeMany(faces)) {
  current_batch = this;
}

FaceAllocationBatch::~FaceAllocationBatch() {
  current_batch = nullptr;
  FaceBlocks().GiveMany(blocks_);
}

void* FaceRecord::operator new(size_t) {
  if (current_batch != nullptr && !current_batch->blocks_.empty()) {
    void* block = current_batch->blocks_.back();
    current_batch->blocks_.pop_back();
    return block;
  }
  return FaceBlocks().Take();
}

void FaceRecord::operator delete(void* face) {
  FaceBlocks().Give(face);
}

}  // namespace model::detail
