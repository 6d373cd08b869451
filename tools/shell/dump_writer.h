// .dump: the active graph as a script that rebuilds it. The script starts
// with "new" and then gives every link and every marker, each in the order of
// adding, as the NET or MARKER command that the module's own result line
// spells, so reading it into a fresh module gives the same answers to every
// query. (The graph's number and any unit numbers handed out by
// getNewUnitNumber beyond those the elements name are not part of a graph's
// answers and are not kept.)
#ifndef KORVO_TOOLS_SHELL_DUMP_WRITER_H_
#define KORVO_TOOLS_SHELL_DUMP_WRITER_H_

#include <string>

#include "shell/graph_snapshot.h"
#include "shell/text_codec.h"

namespace korvo::shell {

// The script text, in the shell's encoding as `codec` gives it.
std::string dumpScript(const GraphSnapshot& graph, const TextCodec& codec);

}  // namespace korvo::shell

#endif  // KORVO_TOOLS_SHELL_DUMP_WRITER_H_
