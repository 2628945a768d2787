// The command line, parsed with CLI11 (kept to this file: the library is slow to compile).
#include "app/CommandLine.h"

#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <system_error>

#include "foundation/version/ProgramVersion.h"
#include "scripting/RunOptions.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// The tests run every example as printed (tests/app/HelpExamplesTest.cpp).
constexpr const char* kCommandLineFooter =
    "Examples:\n"
    "  quarvel\n"
    "  quarvel model.qrvl\n"
    "  quarvel --mcp=agent [model.qrvl]\n"
    "  quarvel model.qrvl --snapshot-viewport viewport.png\n"
    "  quarvel model.qrvl --snapshot-ui interface.png\n"
    "  quarvel --version\n"
    "\n"
    "Without a model, Quarvel opens an empty viewport; use File > Open... to select a model. Snapshot outputs "
    "overwrite existing files, and Quarvel exits after completing all requested captures.";

constexpr const char* kAppDataHelp =
    "Keep logs, window layout and preferences in this folder instead of the per-user one, for example on a USB "
    "stick. It is created when missing, overrides QUARVEL_DATA_DIR, and Quarvel does not start when it cannot be "
    "written";

// Looks only at the spelling of the path, so the file need not exist yet. The comparison is exact:
// "view.png" passes and "view.PNG" is refused.
CLI::Validator PngPathCheck() {
  return CLI::Validator(
      [](const std::string& value) -> std::string {
        if (fs::path(value).extension() == ".png") return {};
        return "snapshot output must use the .png extension";
      },
      "PNG output path", "PNG");
}

CLI::Validator ExistingFileCheck() {
  return CLI::Validator(
      [](const std::string& value) -> std::string {
        // With an error code the query does not throw; a folder or a path that cannot be examined
        // gets the same message as a missing file.
        std::error_code error;
        if (fs::is_regular_file(value, error)) return {};
        return "file does not exist";
      },
      "Existing file", "FILE");
}

// The number read from the start of the text; the conversion afterwards refuses what follows it.
CLI::Validator PositiveSecondsCheck() {
  return CLI::Validator(
      [](const std::string& value) -> std::string {
        char* end = nullptr;
        const double seconds = std::strtod(value.c_str(), &end);
        // An end pointer still at the start means no number was read. strtod also accepts "inf"
        // and "nan", which the finite test refuses. "2.5" passes and "0" fails; "5x" passes here
        // and is left to the conversion.
        if (end != value.c_str() && std::isfinite(seconds) && seconds > 0) return {};
        return "must be a positive number of seconds";
      },
      "Positive seconds", "SECONDS");
}

CLI::Validator FolderCheck() {
  return CLI::Validator(
      [](const std::string& value) -> std::string {
        // ToAppOptions reads an empty string as an option that was not given, so an empty folder
        // must be refused here instead of being ignored later.
        if (value.empty()) return "folder must not be empty";
        // A script that quotes a folder ending in a backslash escapes its own closing quote and leaves it in the
        // value.
        if (value.find('"') != std::string::npos) {
          return "folder contains a quote; remove the backslash before the closing quote, as in \"%~dp0data\" rather "
                 "than \"%~dp0\"";
        }
        std::error_code error;
        const fs::file_status status = fs::status(value, error);
        // A folder that cannot be looked at is created (or refused) when the data folder is resolved.
        if (error || fs::is_directory(status)) return {};
        return "not a folder";
      },
      "Folder", "DIR");
}

// An absolute path keeps its meaning if the working directory changes later. When it cannot be
// worked out, the path is kept as typed rather than failing the start.
fs::path AbsoluteOrAsGiven(const fs::path& path) {
  std::error_code error;
  fs::path absolute = fs::absolute(path, error);
  return error ? path : absolute;
}

// Two spellings of one file would have the second capture overwrite the first.
bool NameTheSameFile(const std::string& first, const std::string& second) {
  std::error_code first_error;
  std::error_code second_error;
  // The comparison works on text, since the outputs may not exist yet: "out/../a.png" and "a.png"
  // match, but symbolic links are not followed. If either path cannot be made absolute, the two
  // count as different.
  const fs::path first_path = fs::absolute(first, first_error).lexically_normal();
  const fs::path second_path = fs::absolute(second, second_error).lexically_normal();
  return !first_error && !second_error && first_path == second_path;
}

constexpr const char* kMcpHelp =
    "Serve MCP over stdin/stdout while the GUI is open. \"input\" offers only screenshots and synthetic mouse and "
    "keyboard input, for tests and demonstrations that must use Quarvel like a user; \"agent\" adds tools that "
    "script, open and save the model";

// With the protocol on standard output, help goes to standard error.
bool AsksForMcp(std::span<const char* const> arguments) {
  // Reads the raw arguments because parsing may have stopped before the mode was stored. Index 0
  // is the program's name, and a null entry counts as empty text.
  for (size_t i = 1; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i] == nullptr ? "" : arguments[i];
    if (argument == "--mcp" || argument.starts_with("--mcp=")) return true;
  }
  return false;
}

// The strings CLI11 fills, converted into AppOptions once parsing succeeded.
struct ParsedArguments {
  // An empty string in these fields means the option was not given; ToAppOptions relies on that
  // for the snapshots, the data folder and the MCP mode.
  std::string model;
  std::string snapshot_viewport;
  std::string snapshot_ui;
  std::string app_data;
  std::string script;
  // Zero stands for no limit: the validator refuses a typed zero, and TimeoutOf turns this default
  // into an empty optional.
  double script_timeout = 0;
  bool background = false;
  std::string mcp;
  bool hide_automation_panel = false;
};

// Whole milliseconds, truncated toward zero; more than the count can hold is held at its largest.
std::optional<std::chrono::milliseconds> TimeoutOf(double seconds) {
  // Written as a negation so that NaN, which fails every comparison, also yields no limit.
  if (!(seconds > 0)) return std::nullopt;
  const double milliseconds = seconds * 1000.0;
  constexpr double kLargest = 9.2e18;
  // Converting a double beyond the int64_t range is undefined, so the cap lies just below the
  // maximum of about 9.22e18. An ordinary value such as 1.2345 seconds skips it and becomes 1234
  // ms.
  if (milliseconds >= kLargest) return std::chrono::milliseconds(static_cast<int64_t>(kLargest));
  return std::chrono::milliseconds(static_cast<int64_t>(milliseconds));
}

AppOptions ToAppOptions(const ParsedArguments& parsed) {
  AppOptions options;
  options.model_path = parsed.model;
  if (!parsed.snapshot_viewport.empty())
    options.snapshots.push_back({parsed.snapshot_viewport, SnapshotKind::kViewport});
  if (!parsed.snapshot_ui.empty()) options.snapshots.push_back({parsed.snapshot_ui, SnapshotKind::kWindow});
  if (!parsed.app_data.empty()) options.app_data = AbsoluteOrAsGiven(parsed.app_data);
  options.script_path = parsed.script;
  options.script_timeout = TimeoutOf(parsed.script_timeout);
  options.background = parsed.background;
  // The parser admits only "input" and "agent", so a value other than "agent" must be "input".
  if (!parsed.mcp.empty()) options.mcp_mode = parsed.mcp == "agent" ? mcp::Mode::kAgent : mcp::Mode::kInput;
  options.hide_automation_panel = parsed.hide_automation_panel;
  return options;
}

}  // namespace

// Returns either the options or the text, exit code and stream to end with. Help and version
// requests take the second way too, because CLI11 reports them as exceptions. The first argument
// must be the program's name, which the parser skips.
std::expected<AppOptions, ExitOutcome> ParseAppOptions(std::span<const char* const> arguments) {
  CLI::App parser("Open and edit Quarvel and SketchUp projects.", "quarvel");
  parser.set_help_flag("-h,--help", "Print this help message and exit");
  parser.set_version_flag("--version", std::string("Quarvel ") + version::kProgramVersion,
                          "Print the program's version and exit");
  parser.footer(kCommandLineFooter);

  // The parser names the first option of a relation in the order they are added here.
  ParsedArguments parsed;
  // The option pointers are kept so that the relations can be set once both sides exist. Shifting
  // a byte count right by 20 gives MiB: 1073741824 becomes 1024.
  CLI::Option* script =
      parser
          .add_option("--run-script", parsed.script,
                      fmt::format("Run a JavaScript file (compiled from TypeScript) after document initialization; "
                                  "it may use up to {} MiB of JavaScript memory and add up to {} MiB to the model",
                                  scripting::kProgramMemoryLimit >> 20, scripting::kProgramModelGrowthLimit >> 20))
          ->type_name("FILE")
          ->check(ExistingFileCheck());
  CLI::Option* timeout =
      parser
          .add_option("--script-timeout", parsed.script_timeout, "Stop the --run-script script after this many seconds")
          ->type_name("SECONDS")
          ->check(PositiveSecondsCheck());
  // Disabling the override makes the parser refuse a value on the flag, such as
  // --background=false.
  CLI::Option* background = parser
                                .add_flag("--background", parsed.background,
                                          "Run the script without a window and exit (requires --run-script)")
                                ->disable_flag_override();
  parser.add_option("model", parsed.model, "Quarvel (.qrvl) or SketchUp (.skp) model to open at startup")
      ->type_name("FILE");
  CLI::Option* mcp =
      parser.add_option("--mcp", parsed.mcp, kMcpHelp)->type_name("MODE")->check(CLI::IsMember({"input", "agent"}));
  CLI::Option* snapshot_viewport = parser
                                       .add_option("--snapshot-viewport", parsed.snapshot_viewport,
                                                   "Write the rendered viewport without the interface to PNG")
                                       ->type_name("FILE")
                                       ->check(PngPathCheck());
  CLI::Option* snapshot_ui =
      parser.add_option("--snapshot-ui", parsed.snapshot_ui, "Write the complete composited window to PNG")
          ->type_name("FILE")
          ->check(PngPathCheck());
  CLI::Option* app_data =
      parser.add_option("--app-data", parsed.app_data, kAppDataHelp)->type_name("DIR")->check(FolderCheck());
  parser
      .add_flag("--hide-automation-panel", parsed.hide_automation_panel,
                "Hide the agent status in the menu bar during an MCP session, for screen recordings")
      ->needs(mcp);
  // In CLI11 an exclusion holds in both directions, whichever option declares it. A need holds one
  // way: --script-timeout requires --run-script, but a script may run without a timeout.
  mcp->excludes(snapshot_viewport)->excludes(snapshot_ui);
  timeout->needs(script);
  background->needs(script);
  background->excludes(snapshot_viewport)->excludes(snapshot_ui)->excludes(app_data)->excludes(mcp);

  try {
    parser.parse(static_cast<int>(arguments.size()), arguments.data());
    // Both paths are known only after parsing. Throwing inside the try block gives this error the
    // same exit handling as the parser's own.
    if (!parsed.snapshot_viewport.empty() && !parsed.snapshot_ui.empty() &&
        NameTheSameFile(parsed.snapshot_viewport, parsed.snapshot_ui)) {
      throw CLI::ValidationError("--snapshot-ui", "snapshot output paths must be different");
    }
  } catch (const CLI::Error& error) {
    std::ostringstream help;
    std::ostringstream failure;
    // The parser writes into these buffers instead of the console, which leaves the choice of
    // stream to the outcome. Help and version text lands in the first buffer and error messages in
    // the second, so a non-empty first buffer tells the cases apart.
    const int code = parser.exit(error, help, failure);
    if (!help.str().empty()) {
      return std::unexpected(ExitOutcome{
          code, help.str(), AsksForMcp(arguments) ? OutputStream::kStandardError : OutputStream::kStandardOutput});
    }
    return std::unexpected(ExitOutcome{code, failure.str(), OutputStream::kStandardError});
  }
  return ToAppOptions(parsed);
}

}  // namespace app
