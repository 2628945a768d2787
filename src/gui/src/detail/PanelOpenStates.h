// Which panels were open, kept between runs in the interface state file's [QuarvelPanels][State] section.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace gui::detail {

inline constexpr const char* kPanelsSettingsType = "QuarvelPanels";

class PanelOpenStates {
 public:
  PanelOpenStates() = default;
  PanelOpenStates(const PanelOpenStates&) = delete;
  PanelOpenStates& operator=(const PanelOpenStates&) = delete;
  ~PanelOpenStates();

  // The flag outlives this list; its current value counts as saved.
  void Register(std::string name, bool* flag);
  // "Name=1" opens the named panels; any other value, empty or longer than one character, closes them. Lines
  // without '=' and unknown names change nothing. Reading is not a change.
  void ReadLine(std::string_view line);
  // The section with every registered panel, a blank line after it.
  [[nodiscard]] std::string Write() const;
  // True when a flag changed since it was last saved or read; it then counts as saved.
  bool NoteChanges();
  // Installs the section's handler with the current Dear ImGui context, before the state file is read.
  void InstallIniHandler();

 private:
  struct Entry {
    std::string name;
    bool* flag = nullptr;
    bool saved = false;
  };
  std::vector<Entry> entries_;
};

}  // namespace gui::detail
