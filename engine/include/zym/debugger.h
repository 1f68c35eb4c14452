// The engine-side debugger a host attaches to an execution: breakpoints,
// stepping, pausing and stopping, the call stack, the values of variables
// and watch expressions (TzymDebugger, attached with SetDebugger).
#pragma once

#include "zym/front/debugger.h"
