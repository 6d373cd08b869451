/*
 * Reads the fields in fixed order and stops at the first failure, leaving earlier ones stored; a
 * unit without a number becomes 0.
 */
#include "syntax/element_fields.h"

namespace korvo {

bool readElementFields(ArgumentReader& args, ElementFields* fields, std::string* labelStorage) {
  fields->unit = args.integerAtStart().value_or(0);
  if (!args.skipPast(',')) return false;
  fields->firstArrow = args.arrowAtStart();
  if (!args.skipPast(',')) return false;
  if (!args.textField(',', &fields->label, labelStorage)) return false;
  fields->secondArrow = args.arrowAtStart();
  return args.skipPast(',');
}

}  // namespace korvo
