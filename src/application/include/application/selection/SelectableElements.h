// The elements a context holds, for Select All and Invert Selection and for edits that take them all.
#pragma once

#include <vector>

#include "model/DrawingElement.h"
#include "model/Entities.h"

namespace application {

// The visible drawing elements of a context in creation order, then its visible texts, dimensions and section
// planes, then, when guides are shown, its visible guides.
std::vector<model::DrawingElement> CollectSelectable(const model::Entities& context, bool guides_shown);

// Every drawing element of a context, hidden ones too: its edges, faces, groups and instances in creation order, then
// its guides, texts, dimensions and section planes.
std::vector<model::DrawingElement> CollectContents(const model::Entities& context);

}  // namespace application
