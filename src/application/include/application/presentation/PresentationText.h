// Texts the presentation shows about the document and the selection.
#pragma once

#include <filesystem>
#include <span>
#include <string>

namespace model {
class DrawingElement;
}  // namespace model

namespace application {

// The path's own file name as UTF-8; a backslash is an ordinary character of a file name here.
std::string FileNameUtf8(const std::filesystem::path& path);

// "Quarvel", then " - " and the document's name when it has a path, then " *" when modified.
std::string WindowTitle(const std::string& document_name, bool has_path, bool modified);

// The elements counted by kind, e.g. "3 faces, 1 edge, 2 other"; kinds in a fixed order, not selection order.
std::string SummarizeSelection(std::span<const model::DrawingElement> elements);

}  // namespace application
