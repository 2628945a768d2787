// Tests of reading stored 3D-text settings and of what this build refuses.
#include <gtest/gtest.h>

#include <string>

#include "application/Text3d.h"
#include "model/Model.h"
#include "model/ModelBuilder.h"

namespace application {
namespace {

// A model with one definition named `name`, carrying `stored` as its 3D-text data when given.
class Text3dTest : public testing::Test {
 protected:
  model::ComponentDefinition Definition(const std::string& name, std::optional<std::string> stored) {
    model::ModelBuilder builder;
    builder.AddComponentDefinition(name);
    auto built = builder.Build();
    EXPECT_TRUE(built.has_value());
    model_.emplace(std::move(*built));
    model::ComponentDefinition definition = model_->GetDefinitions().front();
    if (stored) {
      auto operation = model_->BeginOperation("Store");
      EXPECT_TRUE(definition.SetPluginData(*operation, kText3dDataKey, *stored).has_value());
      EXPECT_TRUE(operation->Commit().has_value());
    }
    return definition;
  }

 private:
  std::optional<model::Model> model_;
};

TEST_F(Text3dTest, ReadsWholeValidSettingsOnly) {
  const std::string whole = R"({"depth":0.2,"font":"","height":1,"text":"Hi","upright":false,"version":1})";
  const auto read = ReadText3dParameters(Definition("Sign", whole));
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->text, "Hi");
  EXPECT_EQ(read->height, 1.0);
  EXPECT_EQ(read->depth, 0.2);
  EXPECT_FALSE(read->upright);

  for (const std::string broken : {
           R"({"depth":0.2,"font":"","height":1,"text":"Hi","upright":false,"version":2})",
           R"({"depth":0.2,"font":"","height":0,"text":"Hi","upright":false,"version":1})",
           R"({"depth":-1,"font":"","height":1,"text":"Hi","upright":false,"version":1})",
           R"({"depth":0.2,"font":"","height":1,"text":"Hi","upright":"no","version":1})",
           R"({"depth":0.2,"height":1,"text":"Hi","upright":false,"version":1})",
           R"([1,2])",
           R"(not json)",
       }) {
    SCOPED_TRACE(broken);
    const model::ComponentDefinition definition = Definition("3D Text", broken);
    EXPECT_FALSE(ReadText3dParameters(definition).has_value());
    EXPECT_FALSE(IsEditable3dText(definition)) << "broken settings are not taken for older text";
  }
}

TEST_F(Text3dTest, OlderTextIsKnownByItsName) {
  for (const auto& [name, editable] : std::vector<std::pair<std::string, bool>>{
           {"3D Text", true}, {"3D Text (2)", true}, {"3D Text#1", true}, {"3D Texts", false}, {"Sign", false}}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(IsEditable3dText(Definition(name, std::nullopt)), editable);
  }
}

TEST(Text3d, TheOutlineIsNotAvailable) {
  const auto outline = Build3dTextOutline(Text3dParameters{});
  ASSERT_FALSE(outline.has_value());
  EXPECT_EQ(outline.error(),
            (document::DocumentError{document::DocumentError::kRejected, "3D text is not available in this build."}));
}

}  // namespace
}  // namespace application
