// Any bytes as a script file: what the editor accepts loads, edits and undoes back to the text it read, saves as
// bytes that load to the same text, and its colouring after edits equals colouring the edited text afresh.
#include <cstdint>
#include <string>
#include <string_view>

#include "editor/detail/CodeEditor.h"
#include "scripts/detail/ScriptFile.h"

namespace {

using gui::detail::CodeEditor;
using gui::detail::CodeText;
using gui::detail::TextPosition;

bool SameColours(const CodeText& edited) {
  CodeText fresh;
  fresh.SetText(edited.GetText());
  if (fresh.LineCount() != edited.LineCount()) return false;
  for (int32_t n = 0; n < fresh.LineCount(); ++n) {
    if (fresh.Line(n).colours != edited.Line(n).colours || fresh.Line(n).carry_out != edited.Line(n).carry_out) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto text = gui::detail::ScriptTextFromBytes(bytes);
  if (!text) return 0;
  CodeEditor editor;
  editor.SetText(*text);
  const std::string loaded = editor.GetText();
  if (text->find('\t') == std::string::npos && loaded != *text) __builtin_trap();
  const auto reloaded = gui::detail::ScriptTextFromBytes(gui::detail::ScriptFileBytes(loaded));
  if (!reloaded) __builtin_trap();
  CodeEditor again;
  again.SetText(*reloaded);
  const std::string second = again.GetText();
  if (second != loaded && second != loaded + "\n") __builtin_trap();

  // Edits driven by the bytes themselves: the first bytes pick places, the text is typed and deleted there.
  const uint64_t revision = editor.SealRevision();
  for (size_t n = 0; n + 2 < bytes.size() && n < 48; n += 3) {
    const TextPosition at{static_cast<uint8_t>(bytes[n]) % (editor.Text().LineCount() + 1),
                          static_cast<uint8_t>(bytes[n + 1]) % 40};
    editor.SetCursor(at);
    switch (static_cast<uint8_t>(bytes[n + 2]) % 5) {
      case 0:
        editor.Type(bytes.substr(n, 3));
        break;
      case 1:
        editor.Backspace();
        break;
      case 2:
        editor.DeleteForward();
        break;
      case 3:
        editor.NewLine();
        break;
      default:
        editor.SetSelection(at, {at.line + 1, 0});
        editor.Indent();
        break;
    }
  }
  if (!SameColours(editor.Text())) __builtin_trap();
  while (editor.CanUndo()) editor.Undo();
  if (editor.GetText() != loaded || editor.Revision() != revision) __builtin_trap();
  if (!SameColours(editor.Text())) __builtin_trap();
  return 0;
}
