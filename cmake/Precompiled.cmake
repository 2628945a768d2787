# Precompiled headers: the standard headers nearly every translation unit parses, plus a target's heaviest own
# headers, parsed once per target instead of once per file.
set(QUARVEL_STANDARD_HEADERS
  <algorithm> <array> <cmath> <cstdint> <expected> <functional> <map> <memory> <optional> <span> <string>
  <string_view> <unordered_map> <utility> <variant> <vector>)

# Extra headers are spelt as they are included, in brackets: [["core/detail/ModelState.h"]].
function(quarvel_precompile target)
  target_precompile_headers(${target} PRIVATE ${QUARVEL_STANDARD_HEADERS} ${ARGN})
endfunction()
