// A plugin copied into the plugins folder, granted its host, fetches from a server on 127.0.0.1 when the user runs
// its command from the command palette; the answer shows in the bubble over the view.
#include <filesystem>
#include <string>
#include <vector>

#include "AppWindowFixture.h"
#include "foundation/files/WholeFile.h"
#include "loopback/LoopbackHttpServer.h"
#include "platform/Desktop.h"

namespace app::window_test {
namespace {

constexpr int32_t kEnterKey = 257;

using AppWindowPluginNetwork = AppWindowTest;

TEST_F(AppWindowPluginNetwork, AGrantedPluginShowsWhatItsServerSent) {
  testsupport::LoopbackHttpServer server;
  server.Serve("/greeting", testsupport::LoopbackHttpServer::Answer(200, "Hello from the server"));
  const std::string host = "127.0.0.1:" + std::to_string(server.Port());
  const std::filesystem::path data = folder_ / "data";
  const std::filesystem::path plugin = data / "plugins" / "greeter";
  std::filesystem::create_directories(plugin);
  ASSERT_TRUE(WriteStringToFile(plugin / "plugin.json",
                                R"({"id": "greeter", "name": "Greeter", "version": "1.0.0", "apiVersion": 1,)"
                                R"( "permissions": {"network": [")" +
                                    host + R"("]}})"));
  // C++ splices the URL in while writing the file; the ${...} parts stay as text for JavaScript to
  // evaluate when the command runs.
  ASSERT_TRUE(
      WriteStringToFile(plugin / "index.js",
                        "export function activate(context) {\n"
                        "  context.registerCommand({ id: 'greet', title: 'Greet from Server', run: async () => {\n"
                        "    const response = await context.fetch('" +
                            server.Url("/greeting") +
                            "');\n"
                            "    context.showMessage(`${await response.text()} | ${context.locale} | "
                            "${context.features.includes('network')}`);\n"
                            "  } });\n}\n"));
  // The grant is keyed by the id from plugin.json, so the two must change together.
  ASSERT_TRUE(
      WriteStringToFile(data / "extensions.json", R"({"granted": {"greeter": {"network": [")" + host + R"("]}}})"));

  const std::vector<Step> steps = {
      PluginsLoaded(),
      OpenCommandPalette(),
      Frames(2),
      Do([this] { Type("Greet from Server"); }),
      Frames(2),
      Do([this] { Key(kEnterKey); }),
      WaitFor([this] { return PluginState().notification_serial > 0; }, "the plugin's message"),
      Frames(3),
      Do([&] {
        SaveScreenshot("plugin_fetch_bubble");
        // The three parts follow the script's template: response body, context.locale, and whether
        // context.features includes 'network'.
        EXPECT_EQ(PluginState().notification_text, "Hello from the server | " + platform::UserUiLanguage() + " | true");
        // ASSERT leaves this lambda on a mismatch, so the index below never reads an empty list. A
        // repeated fetch fails here too.
        ASSERT_EQ(server.Requests().size(), 1u);
        EXPECT_EQ(server.Requests()[0].target, "/greeting");
      }),
  };
  EXPECT_EQ(Run({}, steps), 0);
}

}  // namespace
}  // namespace app::window_test
