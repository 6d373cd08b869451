// Whole files read and written at once, for scripts, saved graphs, CSV rows
// and drawings; a failure leaves the system's reason in `*error`.
#ifndef KORVO_TOOLS_SHELL_FILE_TEXT_H_
#define KORVO_TOOLS_SHELL_FILE_TEXT_H_

#include <string>
#include <string_view>

namespace korvo::shell {

[[nodiscard]] bool readWholeFile(const std::string& path, std::string* text, std::string* error);

[[nodiscard]] bool writeWholeFile(const std::string& path, std::string_view text,
                                  std::string* error);

}  // namespace korvo::shell

#endif  // KORVO_TOOLS_SHELL_FILE_TEXT_H_
