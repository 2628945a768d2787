// The icon glyphs of the interface fonts, as UTF-8 text to put in front of a label (window titles, menu entries).
// Both text faces carry them at every baked size.
#pragma once

namespace gui::glyph {

inline constexpr char kModelSettings[] = "\xEE\x80\x80";  // U+E000
inline constexpr char kDiagnostics[] = "\xEE\x80\x81";    // U+E001
inline constexpr char kProperties[] = "\xEE\x80\x82";     // U+E002
inline constexpr char kMaterials[] = "\xEE\x80\x83";      // U+E003
inline constexpr char kOutliner[] = "\xEE\x80\x84";       // U+E004
inline constexpr char kScriptOutput[] = "\xEE\x80\x85";   // U+E005
inline constexpr char kFolder[] = "\xEE\x80\x86";         // U+E006
inline constexpr char kFile[] = "\xEE\x80\x87";           // U+E007
inline constexpr char kImage[] = "\xEE\x80\x88";          // U+E008
inline constexpr char kHome[] = "\xEE\x80\x89";           // U+E009
inline constexpr char kDesktop[] = "\xEE\x80\x8A";        // U+E00A
inline constexpr char kDownload[] = "\xEE\x80\x8B";       // U+E00B
inline constexpr char kDrive[] = "\xEE\x80\x8C";          // U+E00C
inline constexpr char kBookmark[] = "\xEE\x80\x8D";       // U+E00D
inline constexpr char kNewFolder[] = "\xEE\x80\x8E";      // U+E00E
inline constexpr char kBack[] = "\xEE\x80\x8F";           // U+E00F
inline constexpr char kUp[] = "\xEE\x80\x90";             // U+E010
inline constexpr char kChevron[] = "\xEE\x80\x91";        // U+E011
inline constexpr char kSearch[] = "\xEE\x80\x92";         // U+E012
inline constexpr char kModelFile[] = "\xEE\x80\x93";      // U+E013
inline constexpr char kScenes[] = "\xEE\x80\x94";         // U+E014
inline constexpr char kLayers[] = "\xEE\x80\x95";         // U+E015
inline constexpr char kSoftenEdges[] = "\xEE\x80\x96";    // U+E016
inline constexpr char kSun[] = "\xEE\x80\x97";            // U+E017
inline constexpr char kThumbnails[] = "\xEE\x80\x98";     // U+E018
inline constexpr char kList[] = "\xEE\x80\x99";           // U+E019

}  // namespace gui::glyph
