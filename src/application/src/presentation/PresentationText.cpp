// The window title and the selection summary the presentation shows.
#include "application/presentation/PresentationText.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "model/DrawingElement.h"
#include "model/EntityType.h"

namespace application {
namespace {

// Builds the short texts of the presentation: a file name in UTF-8, the window title and a count
// of the selected elements by kind. The summary walks a fixed table of kinds, whose order is the
// order of the words in the result.
struct KindWords {
  model::EntityType type;
  std::string_view singular;
  std::string_view plural;
};

constexpr std::array<KindWords, 8> kSummaryKinds{{
    {model::EntityType::kFace, "face", "faces"},
    {model::EntityType::kEdge, "edge", "edges"},
    {model::EntityType::kGroup, "group", "groups"},
    {model::EntityType::kComponentInstance, "component", "components"},
    {model::EntityType::kGuide, "guide", "guides"},
    {model::EntityType::kText, "text label", "text labels"},
    {model::EntityType::kLinearDimension, "dimension", "dimensions"},
    {model::EntityType::kSectionPlane, "section plane", "section planes"},
}};

}  // namespace

// u8string gives UTF-8 whatever the platform's native path encoding, and its bytes are copied
// unchanged into a plain string.
std::string FileNameUtf8(const std::filesystem::path& path) {
  const std::u8string name = path.filename().u8string();
  return {name.begin(), name.end()};
}

// The name appears only for a document with a path; \"Plan\" with unsaved changes adds \" - Plan
// *\" to the base title.
std::string WindowTitle(const std::string& document_name, bool has_path, bool modified) {
  std::string title = "Quarvel";
  if (has_path) title += " - " + document_name;
  if (modified) title += " *";
  return title;
}

std::string SummarizeSelection(std::span<const model::DrawingElement> elements) {
  std::string summary;
  const auto append = [&summary](size_t count, std::string_view word) {
    if (!summary.empty()) summary += ", ";
    summary += std::to_string(count);
    summary += ' ';
    summary += word;
  };
  size_t counted = 0;
  for (const KindWords& kind : kSummaryKinds) {
    const auto count = static_cast<size_t>(
        std::ranges::count_if(elements, [&](const model::Entity& element) { return element.GetType() == kind.type; }));
    // Kinds with no elements are skipped. Three faces and one edge give \"3 faces, 1 edge\".
    if (count > 0) append(count, count == 1 ? kind.singular : kind.plural);
    counted += count;
  }
  // The table lists each type once, so counted cannot exceed the number of elements and the
  // subtraction cannot wrap.
  if (elements.size() > counted) append(elements.size() - counted, "other");
  return summary;
}

}  // namespace application
