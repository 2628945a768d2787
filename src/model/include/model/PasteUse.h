// Whether a snapshot is pasted again after a paste.
#pragma once

namespace model {

// A last paste copies the members of large captured definitions in bulk and gives the snapshot's own records of
// them back as it goes, so that it never holds both. The snapshot is spent afterwards, whether the paste succeeded
// or not: another paste refuses it and its previews are empty, while what the paste remembered (the pasted
// contexts and id offsets) still reads.
enum class PasteUse {
  kRepeatable,
  kLast,
};

}  // namespace model
