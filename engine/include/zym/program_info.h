// What a host routine receives when a script calls it: the program info,
// which reads and writes the call's parameters, its result and any script
// value by name (ValueAsInteger, ValueAsString, Vars, Func, ...).
#pragma once

#include "zym/front/program_info.h"
