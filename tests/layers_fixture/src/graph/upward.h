// The check's own test: a bottom layer that includes a header from above.
#include "queries/answer.h"
