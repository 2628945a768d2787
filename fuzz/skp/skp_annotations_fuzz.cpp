// Texts, dimensions and section planes are found in users' model data by searching its raw bytes for their tags, so
// hits overlap and nest in any shape: every scan must end quickly and agree with the plain check of each hit.
#include <cstdint>
#include <span>
#include <stdexcept>

#include "openskp/ParseError.h"
#include "records/detail/Annotations.h"
#include "records/detail/Dimensions.h"
#include "records/detail/SectionPlanes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> model(data, size);
  const openskp::CandidateKind kinds[] = {openskp::kTextLabelRecord, openskp::kDimensionRecord};
  const auto candidates = openskp::find_record_candidates(model, kinds);
  // The plain check costs the square of the size; it confirms the shared chains on small inputs only.
  if (size < 4096) {
    size_t next = 0;
    for (uint64_t at = 0; at + 1 < size; ++at) {
      for (size_t k = 0; k < 2; ++k) {
        if (!openskp::is_record_candidate(model, at, kinds[k])) continue;
        if (next >= candidates.size() || candidates[next].offset != at || candidates[next].kind != k) {
          __builtin_trap();
        }
        ++next;
      }
    }
    if (next != candidates.size()) __builtin_trap();
  }

  openskp::RawParsed parsed;
  parsed.definitions[1].id = 1;
  parsed.definitions[1].contents.instances.push_back({.id = "01", .definition_id = 2});
  parsed.definitions[2].id = 2;
  parsed.definitions[2].contents.instances.push_back({.id = "02", .definition_id = 1});
  const openskp::VertexPositions vertices = {{"01", {1, 2, 3}}, {"07", {4, 5, 6}}};
  const openskp::InstanceTransforms transforms = {{"01", {1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 0, 0, 2}}};
  try {
    (void)openskp::scan_dimensions(model, vertices, transforms);
    openskp::scan_annotations(model, vertices, transforms, parsed);
  } catch (const std::overflow_error&) {
  }
  try {
    openskp::scan_section_planes(model, parsed);
  } catch (const std::overflow_error&) {
  } catch (const openskp::SkpParseError&) {
  }
  return 0;
}
