// The reference texts about the scripting API that the program carries.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "mcp/ReferenceDocuments.h"

namespace mcp {
namespace {

// The whole text is compared byte for byte, so an edit to the carried rules, even to a line
// ending, needs the same edit here. The count is asserted first, since the lines below index into
// the documents.
TEST(ReferenceDocumentsTest, TheRulesReadBackExactly) {
  const auto documents = ReferenceDocuments();
  ASSERT_EQ(documents.size(), 2u);
  EXPECT_EQ(documents[1].name, "scripting-rules");
  EXPECT_EQ(documents[1].text,
            "- Scripts and plugins run in Quarvel's embedded JavaScript engine (ES2023 modules). It isn't a browser or "
            "Node.js: there are no npm packages, DOM, file system or network apart from what the quarvel API offers. "
            "Uint8Array.fromBase64 and atob decode base64, such as an image passed inline for a material's "
            "texture.\r\n"
            "- Make every model change inside model.operation(name, () => { ... }) so it's one undo step. Operation "
            "bodies must be synchronous.\r\n"
            "- Coordinates are in meters; use quarvel.mm() or quarvel.inches() for other units.\r\n"
            "- Edges never make faces on their own: draw faces with addFace (it fills only its own outline), or fill "
            "the regions around an edge with entities.findFaces(edge).\r\n");
}

// Checks the line endings and two landmark declarations instead of the full text, so declarations
// can be added without touching this test.
TEST(ReferenceDocumentsTest, TheDeclarationsEndEveryLineInCarriageReturnAndLineFeed) {
  const ReferenceDocument& declarations = ReferenceDocuments()[0];
  EXPECT_EQ(declarations.name, "quarvel.d");
  const std::string_view text = declarations.text;
  ASSERT_TRUE(text.ends_with("\r\n"));
  for (size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1)) {
    // The test for at > 0 comes first: a line feed at byte 0 then fails the assertion, where at -
    // 1 would wrap around and read out of bounds.
    ASSERT_TRUE(at > 0 && text[at - 1] == '\r') << "a bare line feed at byte " << at;
  }
  EXPECT_NE(text.find("declare namespace quarvel {"), std::string_view::npos);
  EXPECT_NE(text.find("const activeModel: Model;"), std::string_view::npos);
}

}  // namespace
}  // namespace mcp
