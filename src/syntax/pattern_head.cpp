/*
 * Fills a pattern's leading slots in order; a comma at the front of the rest marks an empty field,
 * whose slot keeps what the caller set.
 */
#include "syntax/pattern_head.h"

namespace korvo {
namespace {

// An end field: open when empty, else by its first byte.
[[nodiscard]] bool readEndSlot(ArgumentReader& args, EndSlot* slot) {
  if (!args.startsWith(',')) *slot = args.arrowAtStart() ? EndSlot::kArrow : EndSlot::kNoArrow;
  return args.skipPast(',');
}

}  // namespace

bool readPatternHead(ArgumentReader& args, ElementPattern* pattern, std::string* labelStorage) {
  if (!args.startsWith(',')) pattern->unit = args.integerAtStart().value_or(-1);
  if (!args.skipPast(',')) return false;
  if (!readEndSlot(args, &pattern->firstEnd)) return false;
  if (args.startsWith(',')) {
    (void)args.skipPast(',');
  } else {
    std::string_view label;
    // A quoted empty label starts with a quote, not a comma, so it is stored.
    if (!args.textField(',', &label, labelStorage)) return false;
    pattern->label = label;
  }
  return readEndSlot(args, &pattern->secondEnd);
}

}  // namespace korvo
