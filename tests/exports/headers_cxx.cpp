// The exported headers are usable from C++ as they are.
#include "flnx/flnx.h"

static_assert(FLNX_ERROR_INVALIDRESPONSE == -23);
