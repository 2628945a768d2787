// The table of sample projects.
#include "application/samples/SampleModels.h"

#include <algorithm>
#include <array>

#include "detail/SampleProjectBytes.h"

namespace application {

// Serves two built-in sample projects from one static table and looks them up by id. The table is
// built on first use and both functions read it, so spans and pointers they hand out stay valid
// until the program ends.
std::span<const SampleModel> GetSampleModels() {
  // Built on first use; a function-local static is initialised once even when threads race to it.
  static const std::array<SampleModel, 2> samples{{
      {"birdhouse", "Birdhouse", "A cedar birdhouse with a round entrance, a tin roof and screws as one part.",
       "Choose Entrance or Roof under View > Scenes to fly there, or Play to glide through them. Middle-drag to "
       "orbit and scroll to zoom. Double-click into the house, its roof and its screws, then double-click a screw "
       "to edit all twelve at once.",
       detail::BirdhouseProjectBytes()},
      {"bookshelf", "Bookshelf", "A plywood shelf with arched feet and books that all share one component.",
       "Choose Books or Side under View > Scenes to fly there, or Play to glide through them. Middle-drag to orbit "
       "and scroll to zoom. Double-click into a shelf and its books, then double-click a book to edit every book at "
       "once.",
       detail::BookshelfProjectBytes()},
  }};
  return samples;
}

const SampleModel* FindSampleModel(std::string_view id) {
  const std::span<const SampleModel> samples = GetSampleModels();
  // Compares ids exactly, so "birdhouse" matches the first entry while "Birdhouse", its title,
  // matches none.
  const auto found = std::ranges::find(samples, id, &SampleModel::id);
  // An unknown id gives null, which callers must check. The pointer refers into the static table,
  // not into the local span.
  return found == samples.end() ? nullptr : &*found;
}

}  // namespace application
