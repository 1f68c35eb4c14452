// Everything a C++ host of the engine includes.
#pragma once

#include "zym/engine.h"
#include "zym/program.h"
