/*
 * Checks the text listing that a command search produces, one line per command with its id, title,
 * menu path, shortcut, on or off state and whether it can run. The fixture fills a registry with
 * the application's real commands, while the last two tests build small registries to isolate
 * title cleaning and the choice of shortcut. Results are mostly compared as whole strings, so
 * order, spacing and the final line break are part of what is tested.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "CommandPresentations.h"
#include "application/commands/CommandSearch.h"
#include "application/commands/FileCommands.h"

namespace application {
namespace {

using test::EditablePresentation;

// getline yields no extra empty entry after a final line break, so the number of lines equals the
// number of listed commands.
std::vector<std::string> Lines(const std::string& listing) {
  std::vector<std::string> lines;
  std::istringstream stream(listing);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

class CommandSearchTest : public ::testing::Test {
 protected:
  // The fixture is constructed anew for each test, so every test starts with a freshly filled
  // registry. Despite its name, the call also registers the edit and view commands, as the full
  // listing below shows.
  CommandSearchTest() { RegisterFileCommands(registry_); }

  // The defaults describe an open, editable document and no custom shortcuts; a test passes its
  // own presentation when it wants commands disabled for another reason.
  std::string Search(std::string_view query, const PresentationState& presentation = EditablePresentation(),
                     const CustomShortcuts& custom = {}) const {
    return SearchCommands(registry_, presentation, query, custom);
  }

  CommandRegistry registry_;
};

TEST_F(CommandSearchTest, ListsTheDocumentedExampleLines) {
  const std::vector<std::string> lines = Lines(Search(""));
  for (const char* expected : {
           "file.new: New (File, Ctrl+N)",
           "edit.undo: Undo (Edit, Ctrl+Z) - can't run now",
           "edit.delete: Delete (Edit, Delete / Backspace) - can't run now",
           "view.face_style.shaded: Shaded (View > Face Style) [on]",
       }) {
    // The list holds strings and the expected value is a character pointer, so the search compares
    // the text and not addresses.
    EXPECT_NE(std::ranges::find(lines, expected), lines.end()) << expected;
  }
}

TEST_F(CommandSearchTest, EmptyQueryListsEveryCommandInRegistrationOrder) {
  const std::string listing = Search("");
  // The complete text is fixed here, so adding, moving or renaming a registered command, or
  // altering its shortcut or default state, means changing this string too. The on or off mark
  // appears only for commands that have such a state, and a command without a shortcut shows just
  // its menu path.
  EXPECT_EQ(listing,
            "file.new: New (File, Ctrl+N)\n"
            "file.open: Open... (File, Ctrl+O)\n"
            "file.import: Import... (File)\n"
            "file.save: Save (File, Ctrl+S)\n"
            "file.save_as: Save As... (File, Ctrl+Shift+S)\n"
            "file.export_gltf: Export glTF... (File)\n"
            "file.exit: Exit (File)\n"
            "edit.undo: Undo (Edit, Ctrl+Z) - can't run now\n"
            "edit.redo: Redo (Edit, Ctrl+Y) - can't run now\n"
            "edit.cut: Cut (Edit, Ctrl+X) - can't run now\n"
            "edit.copy: Copy (Edit, Ctrl+C) - can't run now\n"
            "edit.paste: Paste (Edit, Ctrl+V) - can't run now\n"
            "edit.paste_in_place: Paste in Place (Edit, Ctrl+Shift+V) - can't run now\n"
            "edit.select_all: Select All (Edit, Ctrl+A)\n"
            "edit.invert_selection: Invert Selection (Edit)\n"
            "edit.hide: Hide (Edit) - can't run now\n"
            "edit.unhide.selected: Selected (Edit > Unhide) - can't run now\n"
            "edit.unhide.last: Last (Edit > Unhide)\n"
            "edit.unhide.all: All (Edit > Unhide)\n"
            "edit.explode: Explode (Edit) - can't run now\n"
            "edit.make_unique: Make Unique (Edit) - can't run now\n"
            "edit.make_group: Make Group (Edit, Ctrl+G) - can't run now\n"
            "edit.make_component: Make Component... (Edit, G) - can't run now\n"
            "edit.make_faces: Make Faces (Edit) - can't run now\n"
            "edit.intersect.model: With Model (Edit > Intersect Faces) - can't run now\n"
            "edit.intersect.selection: With Selection (Edit > Intersect Faces) - can't run now\n"
            "edit.intersect.context: With Context (Edit > Intersect Faces) - can't run now\n"
            "edit.delete: Delete (Edit, Delete / Backspace) - can't run now\n"
            "edit.delete_guides: Delete Guides (Edit)\n"
            "view.zoom_extents: Zoom Extents (View, Shift+Z)\n"
            "view.zoom_selection: Zoom Selection (View) - can't run now\n"
            "view.standard.iso: Iso (View > Standard Views)\n"
            "view.standard.top: Top (View > Standard Views)\n"
            "view.standard.bottom: Bottom (View > Standard Views)\n"
            "view.standard.front: Front (View > Standard Views)\n"
            "view.standard.back: Back (View > Standard Views)\n"
            "view.standard.left: Left (View > Standard Views)\n"
            "view.standard.right: Right (View > Standard Views)\n"
            "view.perspective: Perspective (View) [on]\n"
            "view.parallel_projection: Parallel Projection (View) [off]\n"
            "view.face_style.shaded: Shaded (View > Face Style) [on]\n"
            "view.face_style.xray: X-ray (View > Face Style) [off]\n"
            "view.face_style.wireframe: Wireframe (View > Face Style) [off]\n"
            "view.hidden_geometry: Hidden Geometry (View) [off]\n"
            "view.hidden_objects: Hidden Objects (View) [off]\n"
            "view.guides: Guides (View) [on]\n"
            "view.axes: Axes (View) [on]\n"
            "view.shadows: Shadows (View) [off]\n"
            "view.section_planes: Section Planes (View) [on]\n"
            "view.section_cuts: Section Cuts (View) [on]\n"
            "view.section_fill: Section Fill (View) [on]\n"
            "view.scenes.add: Add Scene (View > Scenes)\n"
            "view.scenes.play: Play Scenes (View > Scenes) - can't run now\n"
            "view.scenes.stop: Stop Scenes (View > Scenes) - can't run now\n");
  // Ties the listing to the registry: a command that was left out, or one that took two lines,
  // would make the counts differ.
  EXPECT_EQ(Lines(listing).size(), registry_.Commands().size());
}

TEST_F(CommandSearchTest, QueryMatchesIdTitleAndMenuIgnoringCase) {
  struct Case {
    std::string query;
    std::string listing;
  };
  // Each query reaches its command through a different part of the searched text. "x-RAY" can only
  // match the title, since the id has no hyphen, and "edit > unhide" only the menu path, since ids
  // use dots. For "open\nopen..." the joined text is "file.open\nOpen...\nFile", where the end of
  // the id meets the start of the title.
  const Case cases[] = {
      {"UNDO", "edit.undo: Undo (Edit, Ctrl+Z) - can't run now\n"},
      // The alternate chord of redo is hidden from listings.
      {"redo", "edit.redo: Redo (Edit, Ctrl+Y) - can't run now\n"},
      {"x-RAY", "view.face_style.xray: X-ray (View > Face Style) [off]\n"},
      {"edit > unhide",
       "edit.unhide.selected: Selected (Edit > Unhide) - can't run now\n"
       "edit.unhide.last: Last (Edit > Unhide)\n"
       "edit.unhide.all: All (Edit > Unhide)\n"},
      // Id, title and menu are searched as one text with a line break between them.
      {"open\nopen...", "file.open: Open... (File, Ctrl+O)\n"},
  };
  // Comparing the whole result also proves that no other command matched.
  for (const Case& c : cases) EXPECT_EQ(Search(c.query), c.listing) << c.query;
}

TEST_F(CommandSearchTest, NoMatchNamesTheQueryAsGiven) {
  // Keywords are not searched: "revert" is only a keyword of edit.undo.
  for (const char* query : {"Nothing Here", "revert", "file.new\nNew\nFile\nmore"}) {
    // The query is echoed with its original case and line breaks, and this message has no line
    // break at its end. The last query repeats the full joined text of file.new and then adds one
    // more line, so it runs past the end of that text and fails.
    EXPECT_EQ(Search(query), std::string("No command matches \"") + query + "\".") << query;
  }
}

TEST_F(CommandSearchTest, DisabledCommandGivesItsDetailAsTheReason) {
  // A default presentation has no document available, so these commands are disabled. The detail
  // then follows the words "can't run now" after a colon, even where it merely describes the
  // command, as "Opaque faces" does.
  PresentationState closed;
  EXPECT_EQ(Search("wireframe", closed),
            "view.face_style.wireframe: Wireframe (View > Face Style) [off] - can't run now: Edges only; faces can't "
            "be selected\n");
  EXPECT_EQ(Search("view.face_style.shaded", closed),
            "view.face_style.shaded: Shaded (View > Face Style) [on] - can't run now: Opaque faces\n");
}

TEST(CommandSearchLabelTest, TitlesAreListedAndSearchedAsPlainText) {
  auto command = [](std::string id, std::string title) {
    return Command{
        .id = std::move(id),
        .category = "Window",
        .describe = [title](const PresentationState&) { return CommandState{.title = title, .enabled = true}; },
        .run = [](const PresentationState&, std::vector<Action>&) {}};
  };
  CommandRegistry registry;
  // An icon glyph (U+F001), the interface's id suffixes, and a label too short to carry a suffix.
  registry.Add(command("window.scenes", "Scenes###Scenes"));
  // The glyph, the space after it and everything from "##" on are dropped, leaving "Layers". In
  // the literal, that space also ends the hex escape; a hex digit directly after \x81 would be
  // read as part of it.
  registry.Add(command("window.layers", "\xEF\x80\x81 Layers##panel"));
  // A single mark does not start a suffix, so this title is kept whole instead of being cut down
  // to nothing.
  registry.Add(command("window.tiny", "#"));
  EXPECT_EQ(SearchCommands(registry, PresentationState{}, "", {}),
            "window.scenes: Scenes (Window)\n"
            "window.layers: Layers (Window)\n"
            "window.tiny: # (Window)\n");
  // The marks are present in the first title as registered, but the search looks at the cleaned
  // title and so finds nothing.
  EXPECT_EQ(SearchCommands(registry, PresentationState{}, "###", {}), "No command matches \"###\".");
}

TEST(CommandSearchShortcutTest, DefaultShortcutThenCustomThenTheCommandsOwn) {
  // The three sources of a shortcut enter by different ways: the default as a field of the
  // command, the custom one through a map keyed by id, and the command's own through the state
  // that describe returns.
  auto command = [](std::string id, std::optional<ShortcutCommand> shortcut, std::string own) {
    return Command{
        .id = std::move(id),
        .category = "Tools",
        .default_shortcut = shortcut,
        .describe =
            [own](const PresentationState&) { return CommandState{.title = "T", .enabled = true, .shortcut = own}; },
        .run = [](const PresentationState&, std::vector<Action>&) {}};
  };
  CommandRegistry registry;
  // This command has all three, and the default's Shift+Z wins over the custom Ctrl+K and its own
  // L. The next one has no default, so its custom shortcut wins over its own.
  registry.Add(command("a.default", ShortcutCommand::kZoomExtents, "L"));
  registry.Add(command("a.custom", std::nullopt, "L"));
  registry.Add(command("a.own", std::nullopt, "Ctrl+Alt+L"));
  // With no shortcut from any source, the comma after the menu is left out as well.
  registry.Add(command("a.none", std::nullopt, ""));
  const CustomShortcuts custom = {{"a.default", "Ctrl+K"}, {"a.custom", "Ctrl+Shift+K"}};

  EXPECT_EQ(SearchCommands(registry, PresentationState{}, "", custom),
            "a.default: T (Tools, Shift+Z)\n"
            "a.custom: T (Tools, Ctrl+Shift+K)\n"
            "a.own: T (Tools, Ctrl+Alt+L)\n"
            "a.none: T (Tools)\n");
}

}  // namespace
}  // namespace application
