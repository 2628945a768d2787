// The icon font's glyphs the file browser draws, as UTF-8.
#pragma once

#include <string_view>

namespace gui::detail::icons {

inline constexpr const char* kDocuments = "\xEE\x80\x80";
inline constexpr const char* kScript = "\xEE\x80\x85";
inline constexpr const char* kFolder = "\xEE\x80\x86";
inline constexpr const char* kFile = "\xEE\x80\x87";
inline constexpr const char* kImage = "\xEE\x80\x88";
inline constexpr const char* kHome = "\xEE\x80\x89";
inline constexpr const char* kDesktop = "\xEE\x80\x8A";
inline constexpr const char* kDownloads = "\xEE\x80\x8B";
inline constexpr const char* kDrive = "\xEE\x80\x8C";
inline constexpr const char* kBookmark = "\xEE\x80\x8D";
inline constexpr const char* kNewFolder = "\xEE\x80\x8E";
inline constexpr const char* kBack = "\xEE\x80\x8F";
inline constexpr const char* kParent = "\xEE\x80\x90";
inline constexpr const char* kCrumbSeparator = "\xEE\x80\x91";
inline constexpr const char* kSearch = "\xEE\x80\x92";
inline constexpr const char* kModel = "\xEE\x80\x93";
inline constexpr const char* kThumbnails = "\xEE\x80\x98";
inline constexpr const char* kList = "\xEE\x80\x99";

}  // namespace gui::detail::icons

namespace gui::detail {

// Scripts, models, PNG and JPEG images by extension (any letter case); the file icon for the rest.
[[nodiscard]] const char* FileIconForExtension(std::string_view extension);

}  // namespace gui::detail
