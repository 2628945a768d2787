// The table of sample projects.
#include "application/SampleModels.h"

#include <algorithm>
#include <array>

#include "detail/SampleProjectBytes.h"

namespace application {

// The span and the entries it points to stay valid after the call because the array is static, so
// callers may keep them without copying.
std::span<const SampleModel> GetSampleModels() {
  // Built on first use; a function-local static is initialised once even when threads race to it.
  static const std::array<SampleModel, 2> samples{{
      {"birdhouse", "Birdhouse", "A cedar birdhouse with a round entrance, a tin roof and screws as one part.",
       "Click Entrance or Roof in the Scenes panel to fly there, or Play to glide through them. Middle-drag to orbit "
       "and scroll to zoom. The Outliner nests the parts: open House, Roof and Screws, and double-click a Roof screw "
       "to edit all twelve at once.",
       detail::BirdhouseProjectBytes()},
      {"bookshelf", "Bookshelf", "A plywood shelf with arched feet and books that all share one component.",
       "Click Books or Side in the Scenes panel to fly there, or Play to glide through them. Middle-drag to orbit "
       "and scroll to zoom. The Outliner groups each shelf: open one and its Books, and double-click a Book to edit "
       "every book at once.",
       detail::BookshelfProjectBytes()},
  }};
  return samples;
}

// Matches the whole id, case included: "bookshelf" finds the second entry, while its label
// "Bookshelf" gives null. Callers must check for null before using the result.
const SampleModel* FindSampleModel(std::string_view id) {
  const std::span<const SampleModel> samples = GetSampleModels();
  const auto found = std::ranges::find(samples, id, &SampleModel::id);
  // The address is that of an entry in the static table, not of the local span, so it outlives
  // this function.
  return found == samples.end() ? nullptr : &*found;
}

}  // namespace application
