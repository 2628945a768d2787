// The sample projects the program carries, listed on the welcome screen and opened by id.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace application {

struct SampleModel {
  std::string_view id;
  std::string_view title;
  std::string_view description;
  std::string_view hint;
  // A whole ".qrvl" project file image.
  std::span<const uint8_t> project;
};

// Every sample, in the order the welcome screen lists them; the table lives until the program exits.
std::span<const SampleModel> GetSampleModels();
// The sample whose id is `id`, byte for byte; null when there is none.
const SampleModel* FindSampleModel(std::string_view id);

}  // namespace application
