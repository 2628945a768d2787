#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <string>
#include <vector>

#include "ToolScene.h"
#include "detail/CommittedSelection.h"

namespace tools::test {
namespace {

class CommittedSelectionTest : public application::test::ToolSceneTest {};

// What a transform tool made is committed before it is selected: a selection that refuses some of it keeps the
// rest and says so in the log instead of failing the edit.
TEST_F(CommittedSelectionTest, ASelectionThatRefusesPartOfTheResultSelectsTheRestAndWarns) {
  const application::test::ToolScene elsewhere = application::test::BuildToolScene();
  const std::vector<model::DrawingElement> made{scene.left, elsewhere.right, scene.group};

  const auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(4);
  const std::shared_ptr<spdlog::logger> previous = spdlog::default_logger();
  spdlog::set_default_logger(std::make_shared<spdlog::logger>("committed-selection", sink));
  detail::SelectCommitted(edit.selection, made, "Move Copy");
  spdlog::set_default_logger(previous);

  const std::vector<model::DrawingElement> expected{scene.left, scene.group};
  EXPECT_EQ(Selected(), expected);
  const std::vector<std::string> logged = sink->last_formatted();
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged.front().find("Move Copy could not select all it made: selected element does not belong to the "
                                "active context"),
            std::string::npos);
}

}  // namespace
}  // namespace tools::test
