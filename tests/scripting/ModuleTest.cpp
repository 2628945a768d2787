/*
 * Checks how an import specifier becomes a file name and a file URL, and how modules then load in
 * real runs. The first two tests call the path functions directly, with no runtime. The others
 * write module files into the fixture's folder, run a script or console input that imports them,
 * and compare the output or the error. The files have to be written before the run that imports
 * them.
 */
#include <gtest/gtest.h>

#include "ScriptFixture.h"
#include "detail/ModulePaths.h"

namespace scripting {
namespace {

using testing::ScriptFixture;

// A relative specifier replaces the importer's last component: from /scripts/lib/util.js,
// `../x.js` starts at /scripts/lib, goes up to /scripts and gives /scripts/x.js. A lone `.` is
// refused, and so is `.\x.js`, because a backslash does not count as a separator.
TEST(ModulePathsTest, ResolvesRelativeAndAbsoluteSpecifiers) {
  // Each row sets either `name` or `refusal` and leaves the other null; the loop picks its check
  // by whether `name` is null.
  const struct {
    const char* importer;
    const char* specifier;
    const char* name;  // null: refused with `refusal`
    const char* refusal;
  } cases[] = {
      {"/scripts/main.js", "./lib/util.js", "/scripts/lib/util.js", nullptr},
      {"/scripts/lib/util.js", "../x.js", "/scripts/x.js", nullptr},
      {"/scripts/main.js", "./a/../b/./c.js", "/scripts/b/c.js", nullptr},
      {"/scripts/main.js", "/abs/y.js", "/abs/y.js", nullptr},
      {"<console>", "/abs/y.js", "/abs/y.js", nullptr},
      {"/scripts/main.js", ".\\x.js", nullptr,
       "Cannot import '.\\x.js': only relative or absolute file paths can be imported, and the quarvel API is "
       "available as a global"},
      {"/scripts/main.js", "quarvel", nullptr,
       "Cannot import 'quarvel': only relative or absolute file paths can be imported, and the quarvel API is "
       "available as a global"},
      {"/scripts/main.js", "file:///x.js", nullptr,
       "Cannot import 'file:///x.js': only relative or absolute file paths can be imported, and the quarvel API is "
       "available as a global"},
      {"/scripts/main.js", ".", nullptr,
       "Cannot import '.': only relative or absolute file paths can be imported, and the quarvel API is available "
       "as a global"},
      {"<console>", "./x.js", nullptr, "Cannot import './x.js' from the console: use an absolute path"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(std::string(test.importer) + " imports " + test.specifier);
    const auto name = detail::ResolveModuleName(test.importer, test.specifier);
    if (test.name != nullptr) {
      EXPECT_EQ(name, test.name);
    } else {
      // `refusal` must not be null here, since it is turned into a std::string. Comparing with
      // std::unexpected also fails if a name was returned.
      EXPECT_EQ(name, std::unexpected(std::string(test.refusal)));
    }
  }
}

// Letters, `/`, `-._~` and `:` stay as they are. A raw `#` or `?` would start a fragment or query
// in a URL, and a raw `%` would read as the start of an escape, hence %25.
TEST(ModulePathsTest, FileUrlsEncodeEveryOtherByte) {
  EXPECT_EQ(detail::ModuleFileUrl("/My Scripts/a.js"), "file:///My%20Scripts/a.js");
  EXPECT_EQ(detail::ModuleFileUrl("/a\\b#c?d%e.js"), "file:///a%5Cb%23c%3Fd%25e.js");
  // é is two bytes in UTF-8, C3 A9, and each is escaped by itself.
  EXPECT_EQ(detail::ModuleFileUrl("/é-._~:x"), "file:///%C3%A9-._~:x");
}

class ModuleTest : public ScriptFixture {};

TEST_F(ModuleTest, ImportsShareOneInstancePerFile) {
  Write("lib/util.js",
        "export let count = 0; export function bump() { return ++count; }\n"
        "export const meta = [import.meta.main, import.meta.url];");
  Write("x.js", "export { bump } from './lib/util.js';");
  const RunResult result = RunText(
      "import { bump, meta } from './lib/util.js';\n"
      "import { bump as again } from './lib/../lib/util.js';\n"
      "import * as x from './x.js';\n"
      "bump(); again(); x.bump();\n"
      "const dynamic = await import('./lib/util.js');\n"
      "console.log(dynamic.count, meta[0], meta[1].endsWith('/lib/util.js'));");
  ASSERT_TRUE(result.has_value()) << result.error().message;
  EXPECT_EQ(runtime_->Output(), "3 false true\n");
}

TEST_F(ModuleTest, ImportFailures) {
  const struct {
    const char* name;
    const char* source;
    // Only the start of the message is compared, so "SyntaxError: " leaves the engine's wording
    // open. It is a std::string because some rows build it from the test's folder.
    std::string message;
  } cases[] = {
      {"bare name", "import 'quarvel';",
       "TypeError: Cannot import 'quarvel': only relative or absolute file paths can be imported, and the quarvel "
       "API is available as a global"},
      {"missing file", "import './none.js';",
       "ReferenceError: Could not read module '" + (folder_ / "none.js").string() + "'"},
      {"dynamic import of a missing file", "await import('./none.js');",
       "ReferenceError: Could not read module '" + (folder_ / "none.js").string() + "'"},
      {"syntax error in an import", "import './bad.js';", "SyntaxError: "},
      // Cut at the NUL, these would read lib.js and /etc/passwd.
      {"a NUL in a static import", "import './lib.js\\0.txt';",
       "TypeError: A path can't contain a NUL character (U+0000)"},
      {"a NUL in a dynamic import", "await import('/etc/passwd\\u0000.js');",
       "TypeError: A path can't contain a NUL character (U+0000)"},
  };
  Write("bad.js", "export const = 1;");
  // This file has to exist: a path cut at the NUL would then import successfully, and the row
  // would fail at once.
  Write("lib.js", "export const x = 1;");
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const RunResult result = RunText(test.source);
    ASSERT_FALSE(result.has_value());
    EXPECT_TRUE(result.error().message.starts_with(test.message)) << result.error().message;
  }
  // The compiler's error names the module it found wrong.
  const RunResult result = RunText("import './bad.js';");
  EXPECT_NE(result.error().message.find("@" + (folder_ / "bad.js").string() + ":1:"), std::string::npos)
      << result.error().message;
}

// Console input has no file to resolve a relative path against, so the import uses the absolute
// path that `Write` returns. The echo of 41 + 1 also shows that the console waits for a top-level
// `await`.
TEST_F(ModuleTest, ConsoleImportsAbsolutePaths) {
  const std::filesystem::path module = Write("c.js", "export const value = 41;");
  const RunResult result = Console("(await import('" + module.string() + "')).value + 1");
  ASSERT_TRUE(result.has_value()) << result.error().message;
  EXPECT_EQ(runtime_->Output(), "42\n");
}

}  // namespace
}  // namespace scripting
