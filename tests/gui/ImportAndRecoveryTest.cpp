/*
 * Checks the state behind the import options and recovery dialogs by calling their methods
 * directly, without an ImGui context or a frame. Opening the import dialog loads the options for
 * the file's format, and accepting both emits the import action and remembers those options for
 * that format. The recovery dialog holds a list of offers; Discard and Restore take rows from it
 * and append the answers to a list the caller owns.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "GuiFixture.h"
#include "detail/ImportOptionsDialog.h"
#include "detail/RecoveryDialog.h"

namespace gui::detail {
namespace {

using gui_test::ActionsOf;

TEST(ImportOptions, EachFormatStartsFromWhatWasLastChosenForIt) {
  const application::ImportFormat stl{.id = "stl", .label = "STL", .asks_units = true, .asks_mesh_options = true};
  // Its defaults differ from the general ones and from the units of 3 chosen for STL below, so
  // options leaking from one format to the other would be noticed.
  const application::ImportFormat obj{.id = "obj",
                                      .label = "OBJ",
                                      .asks_units = true,
                                      .asks_up_axis = true,
                                      .import_options = {.units = 0, .up_axis = 0}};
  ImportOptionsDialog dialog;
  dialog.Open("/models/first.stl", stl);
  EXPECT_EQ(dialog.options, application::ImportOptions{});
  // The angle is kept in radians: 25 degrees is about 0.436.
  EXPECT_DOUBLE_EQ(dialog.options.soften_angle, 25.0 * std::numbers::pi / 180.0);
  dialog.options.units = 3;
  dialog.options.soften_angle = std::numbers::pi / 6.0;
  std::vector<application::Action> actions;
  dialog.Accept(actions);
  const auto imports = ActionsOf<application::ImportFileAction>(actions);
  ASSERT_EQ(imports.size(), 1u);
  EXPECT_EQ(imports[0].path, "/models/first.stl");
  EXPECT_EQ(imports[0].options.units, 3);

  // Another format keeps its own defaults; the next STL starts from the first one's choice.
  dialog.Open("/models/chair.obj", obj);
  EXPECT_EQ(dialog.options, obj.import_options);
  dialog.Open("/models/second.stl", stl);
  EXPECT_EQ(dialog.options.units, 3);
  EXPECT_DOUBLE_EQ(dialog.options.soften_angle, std::numbers::pi / 6.0);
  // Cancelling (opening again without accepting) remembers nothing.
  dialog.options.units = 4;
  dialog.Open("/models/third.stl", stl);
  EXPECT_EQ(dialog.options.units, 3);
}

TEST(Recovery, LongPathsKeepTheirLast60BytesOnAWholeCharacter) {
  const std::string short_path(60, 'a');
  // Exactly 60 bytes is still short enough to be shown whole.
  EXPECT_EQ(ShortRecoveryPath(short_path), short_path);
  const std::string long_path = std::string(40, 'x') + std::string(60, 'b');
  EXPECT_EQ(ShortRecoveryPath(long_path), "..." + std::string(60, 'b'));
  // "é" is two bytes; the cut falls on its second byte and moves past it.
  const std::string accented = std::string(40, 'x') + "\xC3\xA9" + std::string(59, 'c');
  // The path has 40 + 2 + 59 = 101 bytes, so keeping 60 would cut at offset 41, inside the
  // accented letter. Moving on to 42 leaves 59 bytes after the dots.
  EXPECT_EQ(ShortRecoveryPath(accented), "..." + std::string(59, 'c'));
  EXPECT_EQ(RecoveryTimeText(std::nullopt), "Unknown time");
  // Only the length is compared, so the check holds in whatever time zone the text is written.
  EXPECT_EQ(RecoveryTimeText(std::chrono::system_clock::time_point{}).size(), 16u);
}

TEST(Recovery, DiscardKeepsTheOtherRowsAndRestoreClosesTheList) {
  const std::vector<RecoveryOffer> offers = {{.id = "00000000000000a1", .name = "House"},
                                             {.id = "00000000000000b2", .name = ""}};
  RecoveryDialog dialog;
  std::vector<RecoveryResolution> resolutions;
  dialog.Offer(offers);
  // The result tells whether the list is now empty: false while a row remains, true once the last
  // one goes.
  EXPECT_FALSE(dialog.Discard(0, resolutions));
  ASSERT_EQ(dialog.Offers().size(), 1u);
  EXPECT_EQ(dialog.Offers()[0].id, "00000000000000b2");
  // Rows close up after a discard, so index 0 now means the second offer.
  EXPECT_TRUE(dialog.Discard(0, resolutions));
  EXPECT_EQ(resolutions, (std::vector<RecoveryResolution>{{.id = "00000000000000a1", .discard = true},
                                                          {.id = "00000000000000b2", .discard = true}}));
  // The dialog appends to the caller's list, which would otherwise still hold the two discards.
  resolutions.clear();
  dialog.Offer(offers);
  EXPECT_TRUE(dialog.Restore(1, resolutions));
  EXPECT_TRUE(dialog.Offers().empty());
  // Restoring one row empties the list but answers for that row alone: the first offer gets no
  // resolution, neither restored nor discarded.
  EXPECT_EQ(resolutions, (std::vector<RecoveryResolution>{{.id = "00000000000000b2"}}));
}

}  // namespace
}  // namespace gui::detail
