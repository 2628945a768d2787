// Finding a colour image's companion maps in its folder by their file names.
#include "interchange/materialfile/SiblingMaps.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "foundation/text/AsciiCase.h"

namespace materialfile {
namespace {

// Order matters, because the first word that fits decides the cut. For "wood_base_color",
// "base_color" leaves the prefix "wood_"; if "color" came first, the prefix would be "wood_base_"
// and "wood_roughness" would not be found.
constexpr std::array<std::string_view, 11> kColorWords{
    "base_color", "basecolour", "basecolor", "diffuse", "albedo", "colour", "color", "diff", "base", "col", "alb"};
// The row number is the index into the result and matches the names in MaterialMapKindName. Within
// a row, earlier words are preferred, so "normalgl" beats "normal". Shorter rows are padded with
// empty words, which end the search.
constexpr std::array<std::array<std::string_view, 8>, 4> kMapWords{{
    {"metalness", "metallic", "metal", "mtl"},
    {"roughness", "rough", "rgh"},
    {"normalgl", "normal_gl", "normal-gl", "nor_gl", "nrm_gl", "normal", "nrm", "nor"},
    {"opacity", "alpha", "transparency", "mask", "opac"},
}};
constexpr std::array<std::string_view, 4> kImageExtensions{".png", ".jpg", ".jpeg", ".bmp"};
// The most names one folder contributes: a folder of hostile size is matched on its first names only.
constexpr size_t kMaxFolderNames = 100'000;

bool IsWordSeparator(char byte) {
  return byte == ' ' || byte == '-' || byte == '.' || byte == '_';
}

struct SplitName {
  std::string stem;       // lower-cased
  std::string extension;  // lower-cased, from the first dot on
};

// Cut at the first dot unless the name begins with it.
SplitName Split(std::string_view name) {
  // "wood.v2.png" splits into "wood" and ".v2.png", which is not a listed image extension, so such
  // a file is never a candidate. A name that begins with a dot has no extension and drops out the
  // same way.
  const size_t dot = name.find('.');
  if (dot == std::string_view::npos || dot == 0) return {AsciiLower(name), {}};
  return {AsciiLower(name.substr(0, dot)), AsciiLower(name.substr(dot))};
}

// The last occurrence of `word` in `stem` with a separator or an end on both sides.
std::optional<size_t> FindBoundedWord(std::string_view stem, std::string_view word) {
  // A hit inside a longer word is passed over and the search goes on to its left. The test for 0
  // is needed because at - 1 would wrap to npos and start again from the end.
  for (size_t at = stem.rfind(word); at != std::string_view::npos;
       at = at == 0 ? std::string_view::npos : stem.rfind(word, at - 1)) {
    const size_t after = at + word.size();
    const bool starts = at == 0 || IsWordSeparator(stem[at - 1]);
    const bool ends = after == stem.size() || IsWordSeparator(stem[after]);
    if (starts && ends) return at;
  }
  return std::nullopt;
}

}  // namespace

SiblingMaps MatchSiblingMaps(std::string_view chosen_name, std::span<const std::string> folder_names) {
  SiblingMaps result;
  const SplitName chosen = Split(chosen_name);
  // These views point into chosen.stem, so `chosen` must stay alive and unchanged while they are
  // used.
  std::string_view prefix, suffix;
  bool found = false;
  for (const std::string_view word : kColorWords) {
    if (const auto at = FindBoundedWord(chosen.stem, word)) {
      prefix = std::string_view(chosen.stem).substr(0, *at);
      suffix = std::string_view(chosen.stem).substr(*at + word.size());
      found = true;
      break;
    }
  }
  if (!found) return result;

  std::vector<std::pair<std::string, const std::string*>> candidates;  // lower-cased stem, name as listed
  for (const std::string& name : folder_names) {
    SplitName split = Split(name);
    if (std::ranges::find(kImageExtensions, split.extension) != kImageExtensions.end()) {
      candidates.emplace_back(std::move(split.stem), &name);
    }
  }
  for (size_t kind = 0; kind < kMapWords.size(); ++kind) {
    for (const std::string_view word : kMapWords[kind]) {
      if (word.empty()) break;
      // For "Wood_Diffuse_2K.png" the prefix is "wood_" and the suffix "_2k", so the roughness
      // words look for "wood_roughness_2k", then "wood_rough_2k", then "wood_rgh_2k".
      const std::string expected = std::string(prefix) + std::string(word) + std::string(suffix);
      // Only stems are compared, so a .jpg map can go with a .png colour image. Of two files with
      // the same stem, the one listed first wins.
      const auto match = std::ranges::find(candidates, expected, &std::pair<std::string, const std::string*>::first);
      if (match != candidates.end()) {
        result[kind] = *match->second;
        break;
      }
    }
  }
  return result;
}

SiblingMaps FindSiblingMaps(const std::filesystem::path& chosen_image) {
  std::vector<std::string> names;
  std::error_code error;
  // A bare file name has no parent path, so the current folder is listed. A folder that can't be
  // opened sets `error`, and the result then has no matches.
  std::filesystem::directory_iterator listing(chosen_image.parent_path().empty() ? "." : chosen_image.parent_path(),
                                              error);
  for (const std::filesystem::directory_iterator end; !error && listing != end && names.size() < kMaxFolderNames;
       listing.increment(error)) {
    // This error is kept apart from the listing's own, so an entry whose status can't be read is
    // skipped without ending the loop.
    std::error_code status_error;
    if (listing->is_regular_file(status_error)) names.push_back(listing->path().filename().string());
  }
  return MatchSiblingMaps(chosen_image.filename().string(), names);
}

std::string_view MaterialMapKindName(uint32_t kind) {
  constexpr std::array<std::string_view, 4> kNames{"Metallic", "Roughness", "Normal", "Opacity"};
  return kind < kNames.size() ? kNames[kind] : "Map";
}

}  // namespace materialfile
