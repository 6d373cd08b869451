// The dot-commands that read or write whole graphs and files: .dump and
// .save write the active graph as a script that rebuilds it, .open runs such
// a script on a new graph, .import adds CSV rows as links or markers.
#ifndef KORVO_TOOLS_SHELL_FILE_COMMANDS_H_
#define KORVO_TOOLS_SHELL_FILE_COMMANDS_H_

#include "shell/dot_call.h"

namespace korvo::shell {

bool dotDump(DotContext& shell, const DotCall& call);
bool dotSave(DotContext& shell, const DotCall& call);
bool dotOpen(DotContext& shell, const DotCall& call);
bool dotImport(DotContext& shell, const DotCall& call);

}  // namespace korvo::shell

#endif  // KORVO_TOOLS_SHELL_FILE_COMMANDS_H_
