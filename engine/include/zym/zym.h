// Everything a C++ host of the engine includes.
#pragma once

#include "zym/debugger.h"
#include "zym/engine.h"
#include "zym/program.h"
#include "zym/program_info.h"
