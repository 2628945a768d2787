// The installation's analytics state file: its identifier, the usage switch and the milestones reached.
#include "services/analytics/AnalyticsState.h"

#include <fmt/format.h>
#include <sys/utsname.h>

#include <array>
#include <random>

#include "detail/KeyValueLines.h"
#include "foundation/files/RegularFile.h"
#include "foundation/files/WholeFile.h"

namespace analytics {
namespace {

// Translates the analytics state between its key=value text and the record, and supplies the
// identifier, system name and JSON quoting that the posts are built from. Loading parses the text,
// fills in what is missing and writes the result back if its normal form differs from what was
// read. The table below ties each milestone number to the name stored in the file and the name
// sent to the service.
struct MilestoneNames {
  std::string_view short_name;
  std::string_view event_name;
};

// Indexed by the enum's value, so the rows must stay in enum order. Changing a short name makes
// files that hold the old one lose that milestone when parsed.
constexpr std::array<MilestoneNames, kMilestoneCount> kMilestoneNames = {{
    {"launch", "app_launched"},
    {"geometry", "app_geometry_created"},
    {"save", "app_project_saved"},
    {"import", "app_file_imported"},
    {"plugin", "app_plugin_loaded"},
    {"mcp", "app_mcp_attached"},
    {"welcome_sample", "app_welcome_sample"},
    {"welcome_open", "app_welcome_open"},
    {"welcome_start", "app_welcome_start"},
}};

// The state is three short lines; a larger file is not ours and reads as empty.
constexpr uint64_t kMaxStateBytes = 64 * 1024;

// Accepts 1 to 128 ASCII letters, digits, underscores and hyphens, which is wider than the UUIDs
// made here. A line break or equals sign can therefore never enter the file through the
// identifier.
bool IsValidInstallationId(std::string_view id) {
  if (id.empty() || id.size() > 128) return false;
  for (const char c : id) {
    const bool allowed =
        (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '-';
    if (!allowed) return false;
  }
  return true;
}

std::string ReadStateText(const std::filesystem::path& path) {
  const auto bytes = files::ReadRegularFile(path, kMaxStateBytes);
  // A file that cannot be read looks like an empty one, which ParseState turns into a new
  // installation.
  if (!bytes) return {};
  return std::string(bytes->begin(), bytes->end());
}

}  // namespace

std::string_view MilestoneShortName(Milestone kind) {
  // A negative number becomes a huge index here, so the single upper-bound check below covers both
  // ends.
  const auto index = static_cast<size_t>(kind);
  return index < kMilestoneNames.size() ? kMilestoneNames[index].short_name : std::string_view();
}

std::string_view MilestoneEventName(Milestone kind) {
  const auto index = static_cast<size_t>(kind);
  return index < kMilestoneNames.size() ? kMilestoneNames[index].event_name : std::string_view();
}

std::optional<Milestone> ParseMilestone(std::string_view short_name) {
  for (size_t index = 0; index < kMilestoneNames.size(); ++index) {
    if (kMilestoneNames[index].short_name == short_name) return static_cast<Milestone>(index);
  }
  return std::nullopt;
}

std::string NewUuid() {
  std::random_device device;
  const uint64_t first = device();
  const uint64_t second = device();
  std::mt19937_64 generator((first << 32) | second);
  std::array<uint8_t, 16> bytes{};
  for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(generator() & 0xFF);
  // Puts the version, 4, in the high half of the byte: 0xAB becomes 0x4B.
  bytes[6] = (bytes[6] & 0x0F) | 0x40;
  // Sets the top two bits to the UUID variant 10, so this byte's first hex digit is 8, 9, a or b:
  // 0xFF becomes 0xBF.
  bytes[8] = (bytes[8] & 0x3F) | 0x80;
  std::string text;
  for (size_t index = 0; index < bytes.size(); ++index) {
    // Hyphens before these bytes give the 8-4-4-4-12 grouping.
    if (index == 4 || index == 6 || index == 8 || index == 10) text += '-';
    text += fmt::format("{:02x}", bytes[index]);
  }
  return text;
}

AnalyticsState ParseState(std::string_view text) {
  AnalyticsState state;
  bool saw_milestones = false;
  services::detail::ForEachKeyValueLine(text, [&](std::string_view key, std::string_view value) {
    if (key == "installation_id") {
      if (IsValidInstallationId(value)) state.installation_id = value;
    } else if (key == "usage_statistics") {
      // Only the exact value "off" switches the statistics off; any other text leaves them on.
      state.usage_statistics = value != "off";
    } else if (key == "milestones") {
      saw_milestones = true;
      while (true) {
        // Without a further comma the position is clamped to the length, which marks the last
        // name. For "launch,save" it is 6, then 4, the length of what remains.
        const size_t comma = std::min(value.find(','), value.size());
        // Unknown and empty names are skipped, and the set absorbs duplicates.
        if (const auto kind = ParseMilestone(value.substr(0, comma))) state.milestones.insert(*kind);
        if (comma == value.size()) break;
        value.remove_prefix(comma + 1);
      }
    }
  });
  // Checked after all lines are read, so the order of the keys does not matter. The usage switch
  // read from the file is kept even when the identifier is replaced.
  if (state.installation_id.empty()) {
    state.installation_id = NewUuid();
    state.milestones.clear();
  } else if (!saw_milestones) {
    for (int32_t kind = 0; kind < kMilestoneCount; ++kind) state.milestones.insert(static_cast<Milestone>(kind));
  }
  return state;
}

std::string FormatState(const AnalyticsState& state) {
  std::string milestones;
  // The set iterates in enum order, so equal states give identical text, which LoadState's
  // comparison relies on.
  for (const Milestone kind : state.milestones) {
    if (!milestones.empty()) milestones += ',';
    milestones += MilestoneShortName(kind);
  }
  return fmt::format("installation_id={}\nusage_statistics={}\nmilestones={}\n", state.installation_id,
                     state.usage_statistics ? "on" : "off", milestones);
}

AnalyticsState LoadState(const std::filesystem::path& path) {
  const std::string text = ReadStateText(path);
  AnalyticsState state = ParseState(text);
  // Stores a newly made identifier at once, so that the next run finds the same one; a file
  // already in normal form is not written.
  if (FormatState(state) != text) SaveState(path, state);
  return state;
}

void SaveState(const std::filesystem::path& path, const AnalyticsState& state) {
  (void)WriteStringToFile(path, FormatState(state));
}

std::string OsVersionText() {
  utsname name{};
  if (uname(&name) != 0) return "Linux";
  return std::string("Linux ") + name.release;
}

std::string JsonQuote(std::string_view text, std::optional<size_t> max_characters) {
  if (max_characters) {
    size_t characters = 0;
    for (size_t index = 0; index < text.size(); ++index) {
      const auto byte = static_cast<uint8_t>(text[index]);
      if (byte >= 0x80 && byte <= 0xBF) continue;  // a continuation byte
      // Counts at the first byte of each character, so the cut never splits one. With a maximum of
      // 2, "aéb" is cut at index 3, keeping the one byte of "a" and both bytes of "é".
      if (characters++ == *max_characters) {
        text = text.substr(0, index);
        break;
      }
    }
  }
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '\\') {
      quoted += "\\\\";
    } else if (c == '"') {
      quoted += "\\\"";
    } else if (static_cast<uint8_t>(c) < 0x20) {
      quoted += fmt::format("\\u{:04x}", static_cast<uint8_t>(c));
    } else {
      quoted += c;
    }
  }
  quoted += '"';
  return quoted;
}

}  // namespace analytics
