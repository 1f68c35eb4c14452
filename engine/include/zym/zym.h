// Everything a C++ host of the engine includes.
#pragma once

#include "zym/code_insight.h"
#include "zym/datetime.h"
#include "zym/debugger.h"
#include "zym/engine.h"
#include "zym/program.h"
#include "zym/program_info.h"
#include "zym/source.h"
#include "zym/text.h"
#include "zym/tokens.h"
