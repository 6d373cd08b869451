// The check's own test: an include that goes down, which is allowed.
#include "graph/upward.h"
