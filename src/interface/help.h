// The built-in help: one summary and one entry, for "new".
#ifndef KORVO_INTERFACE_HELP_H_
#define KORVO_INTERFACE_HELP_H_

#include <string_view>

namespace korvo {

// The answer to "HELP" and to the empty command.
inline constexpr std::string_view kHelpSummary = "FUNCTIONS:new";

// The answer to "HELP:new", in Windows-1251: "new - Создать новый Korvo."
inline constexpr std::string_view kHelpForNew =
    "new - \xD1\xEE\xE7\xE4\xE0\xF2\xFC \xED\xEE\xE2\xFB\xE9 Korvo.";

}  // namespace korvo

#endif  // KORVO_INTERFACE_HELP_H_
