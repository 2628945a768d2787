/*
 * Checks the catalogue of built-in tools against the table it is built from, the shortcut lookups
 * in both directions, and the step that turns table rows into registered tools. Table row,
 * catalogue record and registration order share one index, which the tests rely on. Registration
 * runs against small hand-made rows whose factories make recording tools, so the handling of gaps
 * and failures can be seen without the real tools. A short test of the fixed sun preview closes
 * the file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "RecordingTool.h"
#include "detail/ToolRegistration.h"
#include "model/SunSettings.h"
#include "tools/SunPreview.h"
#include "tools/ToolCatalog.h"

namespace {

using tools::Key;
using tools::ToolKind;

TEST(ToolCatalog, HoldsEveryBuiltinKindOnceInTableOrder) {
  const auto& catalog = tools::ToolCatalog();
  // A set drops duplicates, so its size matches the built-in count only if no kind repeats. It
  // also sorts by enum value, so its ends are the lowest and highest kinds present, whatever the
  // row order.
  std::set<ToolKind> kinds;
  for (size_t row = 0; row < catalog.size(); ++row) {
    EXPECT_EQ(catalog[row].order, static_cast<int32_t>(row));
    EXPECT_EQ(catalog[row].kind, tools::kToolTable[row].kind);
    kinds.insert(catalog[row].kind);
  }
  EXPECT_EQ(kinds.size(), tools::kBuiltinToolCount);
  EXPECT_EQ(*kinds.begin(), ToolKind::kOrbit);
  EXPECT_EQ(*kinds.rbegin(), tools::kLastBuiltinTool);
  EXPECT_EQ(catalog.front().label, "Select");
  EXPECT_EQ(catalog.back().label, "Sun");
  EXPECT_EQ(std::ranges::count_if(catalog, [](const tools::ToolInfo& info) { return info.listed; }), 28);
  EXPECT_EQ(std::ranges::count_if(catalog, [](const tools::ToolInfo& info) { return info.group_start; }), 7);
  // Compares addresses: a second call must hand back the same object, not an equal copy.
  EXPECT_EQ(&tools::ToolCatalog(), &catalog) << "built once";
}

TEST(ToolCatalog, ShortcutTextsFollowTheDefaultKeys) {
  struct Case {
    ToolKind kind;
    std::string shortcut;
  };
  const auto& catalog = tools::ToolCatalog();
  for (const Case& c : std::vector<Case>{{ToolKind::kSelect, "Space"},
                                         {ToolKind::kPaint, "B"},
                                         {ToolKind::kPolygon, "Y"},
                                         {ToolKind::kZoom, "Z"},
                                         {ToolKind::kFreehand, ""},
                                         {ToolKind::kPaste, ""}}) {
    const auto info = std::ranges::find(catalog, c.kind, &tools::ToolInfo::kind);
    ASSERT_NE(info, catalog.end());
    EXPECT_EQ(info->shortcut, c.shortcut) << info->label;
  }
  // The text depends on the key alone, not on whether a tool uses it: X has a text here although
  // the next test finds no tool for it. Enter and Shift give an empty text.
  EXPECT_EQ(tools::ShortcutText(Key::kPlus), "+");
  EXPECT_EQ(tools::ShortcutText(Key::kMinus), "-");
  EXPECT_EQ(tools::ShortcutText(Key::kX), "X");
  EXPECT_EQ(tools::ShortcutText(Key::kD), "D");
  EXPECT_EQ(tools::ShortcutText(Key::kEnter), "");
  EXPECT_EQ(tools::ShortcutText(Key::kShift), "");
}

TEST(ToolCatalog, ShortcutKeysFindTheirTools) {
  struct Case {
    Key key;
    ToolKind kind;
  };
  for (const Case& c : std::vector<Case>{{Key::kB, ToolKind::kPaint},
                                         {Key::kSpace, ToolKind::kSelect},
                                         {Key::kL, ToolKind::kLine},
                                         {Key::kO, ToolKind::kOrbit},
                                         {Key::kT, ToolKind::kMeasure},
                                         {Key::kX, ToolKind::kNone},
                                         {Key::kG, ToolKind::kNone},
                                         {Key::kEscape, ToolKind::kNone},
                                         {Key::kNone, ToolKind::kNone}}) {
    // A key that no tool claims gives kNone, and so does Key::kNone itself.
    EXPECT_EQ(tools::ToolForShortcutKey(c.key), c.kind) << tools::KeyName(c.key);
  }
}

TEST(ToolCatalog, ARegistrationCopiesTheRecord) {
  // Row 2 is the Line tool, so the copied order must be 2 as well.
  const tools::ToolInfo& line = tools::ToolCatalog()[2];
  const tools::RegisteredTool registration = tools::MakeRegistration(line);
  EXPECT_EQ(registration.kind, ToolKind::kLine);
  EXPECT_EQ(registration.label, "Line");
  EXPECT_EQ(registration.shortcut, "L");
  EXPECT_TRUE(registration.listed);
  EXPECT_EQ(registration.order, 2);
  EXPECT_TRUE(registration.group_start);
  // A registration made from a record describes a tool without holding one; the tool is handed
  // over separately.
  EXPECT_EQ(registration.tool, nullptr);
}

// The factories are plain function pointers and can capture nothing, so they reach the test's log
// through this pointer. It must be set before a factory runs, because MakeRecording dereferences
// it unchecked.
std::vector<std::string>* factory_log = nullptr;

std::unique_ptr<tools::Tool> MakeRecording(const tools::ToolServices&) {
  return std::make_unique<tools::test::RecordingTool>("made", *factory_log);
}

TEST(ToolCatalog, RegistrationSkipsUnbuiltRowsAndStopsAtTheFirstFailure) {
  // Declared before both managers, so it outlives the tools they own, which were given this log.
  std::vector<std::string> log;
  factory_log = &log;
  const std::array rows = {
      tools::ToolSpec{.kind = ToolKind::kSelect, .factory = &MakeRecording},
      tools::ToolSpec{.kind = ToolKind::kEraser},
      tools::ToolSpec{.kind = ToolKind::kLine, .factory = &MakeRecording},
      tools::ToolSpec{.kind = ToolKind::kArc, .factory = &MakeRecording},
  };
  std::array<tools::ToolInfo, 4> infos;
  // The records must line up with the rows by index, including the row without a factory.
  for (size_t row = 0; row < rows.size(); ++row) infos[row] = {.kind = rows[row].kind, .order = int32_t(row)};

  tools::Tools manager;
  ASSERT_TRUE(tools::detail::RegisterTools(manager, rows, infos, {}).has_value());
  // Four rows give three entries, since the eraser row has no factory. That row is passed over and
  // does not count as a failure.
  EXPECT_EQ(manager.ListEntries().size(), 3u);
  EXPECT_EQ(manager.FindEntry(ToolKind::kEraser), nullptr);
  EXPECT_EQ(manager.SelectedKind(), ToolKind::kNone);

  tools::Tools partial;
  // Line is taken in advance, so the run registers Select, skips Eraser and fails at Line before
  // it reaches Arc. Select stays registered: a failure does not undo the earlier rows.
  ASSERT_TRUE(partial.Register({.kind = ToolKind::kLine}, std::make_unique<tools::test::RecordingTool>("x", log)));
  const auto failed = tools::detail::RegisterTools(partial, rows, infos, {});
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().code, tools::ToolError::kAlreadyRegistered);
  EXPECT_NE(partial.FindEntry(ToolKind::kSelect), nullptr);
  EXPECT_EQ(partial.FindEntry(ToolKind::kArc), nullptr) << "later rows are not created";
  // The log goes out of scope with this test, so the pointer must not keep its address.
  factory_log = nullptr;
}

TEST(FixedSunPreview, ReportsItsOwnSettingsWhateverIsPreviewed) {
  model::SunSettings settings;
  model::SunSettings other = settings;
  // Flipping one field makes the two values differ, without which the checks below could not tell
  // the fixed settings from the preview.
  other.shadows = !settings.shadows;
  tools::FixedSunPreview fixed(settings);
  fixed.SetPreview(other);
  EXPECT_EQ(fixed.CurrentSettings(), settings);
  EXPECT_EQ(fixed.LastPreview(), other);
  fixed.SetPreview(std::nullopt);
  EXPECT_FALSE(fixed.LastPreview().has_value());
  EXPECT_FALSE(tools::FixedSunPreview(std::nullopt).CurrentSettings().has_value());
}

}  // namespace
