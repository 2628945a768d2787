// The layout of forms: the two-column property table (labels left, values right), tables of equal columns, and
// labelled controls that place their label by the innermost layout. Only the text before "##" of a label shows;
// the whole label identifies the control.
#pragma once

#include <string_view>

namespace gui {

enum class LayoutKind : int32_t { kPropertyTable = 0, kColumns = 1 };

// The width callers give the label column.
inline constexpr float kPropertyLabelWidth = 92.0f;

// False, with nothing pushed, when the table is clipped away; EndPropertyTable only after true.
bool BeginPropertyTable(const char* id, float label_width = kPropertyLabelWidth);
// At least one column; enters the first cell.
bool BeginColumns(const char* id, int count);
void NextColumn();
// Ends a property table or columns.
void EndPropertyTable();

// Opens the control's id scope and places its label: as a row's label cell inside a property table, else inline
// with the control starting 92 pixels plus the item spacing after the label's start. The caller draws its control
// under "##control", which fills the rest of the width, then pops the id.
void BeginLabeledControl(std::string_view label, bool align);
// For controls that show their own label (checkbox, switch): a property table row with an empty label cell.
void BeginValueOnlyControl(std::string_view label);
// A labelled row whose value is wrapped text.
void ReadOnlyField(std::string_view label, std::string_view value);
// The message under a field in the error tone; inside a property table a row of its own in the value column.
void FieldError(std::string_view text);

}  // namespace gui
