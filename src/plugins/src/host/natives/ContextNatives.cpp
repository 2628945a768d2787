// What a plugin may learn about its host: the locale, the number format, its grants and the features offered.
#include <string>
#include <vector>

#include "host/NetworkRequests.h"
#include "host/natives/PluginNatives.h"
#include "plugins/host/PluginManifest.h"

namespace plugins::detail {

using scripting::Call;
using scripting::Value;

namespace {

// Answers a plugin's questions about its host by copying values from the native context into
// script values. Structured answers are arrays whose meaning lies in their order, so the script
// side must unpack them by position. Each native goes through ContextOf and so fails for scripts
// that have no plugin context. MakeStrings builds the text arrays from views, whose strings must
// stay alive during the call.
Value MakeStrings(Call& call, const std::vector<std::string_view>& texts) {
  std::vector<Value> values;
  values.reserve(texts.size());
  for (std::string_view text : texts) values.push_back(call.MakeString(text));
  return call.MakeArray(values);
}

}  // namespace

Value Locale(Call& call) {
  return call.MakeString(*ContextOf(call, "read the locale").locale);
}

Value NumberFormatOf(Call& call) {
  const NumberFormat& format = *ContextOf(call, "read the number format").number_format;
  std::vector<Value> sizes;
  for (const int32_t size : format.grouping) sizes.push_back(call.MakeNumber(size));
  // Positions are fixed: decimal sign, group sign, list separator, group sizes, and whether the
  // grouping repeats.
  const Value items[] = {call.MakeString(format.decimal), call.MakeString(format.group), call.MakeString(format.list),
                         call.MakeArray(sizes), call.MakeBoolean(format.grouping_repeats)};
  return call.MakeArray(items);
}

Value Permissions(Call& call) {
  // Reports what was granted, not what the manifest asks for.
  const PluginPermissions& granted = ContextOf(call, "have permissions").record->granted;
  const Value items[] = {
      call.MakeBoolean(granted.files_dialog), call.MakeBoolean(granted.files_plugin_data),
      MakeStrings(call, std::vector<std::string_view>(granted.network.begin(), granted.network.end()))};
  return call.MakeArray(items);
}

Value Features(Call& call) {
  const NativeContext& context = ContextOf(call, "list features");
  // Both the network object and its fetcher may be null, and either one missing means no requests
  // can be made.
  const bool can_fetch = context.network != nullptr && context.network->fetcher != nullptr;
  std::vector<std::string_view> offered;
  for (std::string_view feature : kPluginFeatures) {
    // "network" is left out when nothing can fetch, so a plugin can test for it before relying on
    // it.
    if (feature != "network" || can_fetch) offered.push_back(feature);
  }
  return MakeStrings(call, offered);
}

}  // namespace plugins::detail
