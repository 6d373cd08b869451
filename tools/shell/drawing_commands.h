// .dot and .svg: the active graph, or the part of it that the words ask for
// (drawing.h), drawn as Graphviz DOT (dot_writer.h), with GETWAY's way when
// --way asks for one; .svg has Graphviz render it.
#ifndef KORVO_TOOLS_SHELL_DRAWING_COMMANDS_H_
#define KORVO_TOOLS_SHELL_DRAWING_COMMANDS_H_

#include "shell/dot_call.h"

namespace korvo::shell {

bool dotDot(DotContext& shell, const DotCall& call);
bool dotSvg(DotContext& shell, const DotCall& call);

}  // namespace korvo::shell

#endif  // KORVO_TOOLS_SHELL_DRAWING_COMMANDS_H_
