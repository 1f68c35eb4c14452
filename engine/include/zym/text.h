// The engine's case-insensitive order of names (ASCII fast path, Unicode
// simple case folding): CompareFoldChar and the comparisons built on it, so
// a host that searches or sorts script text folds case as the engine does.
#pragma once

#include "zym/util/textcompare.h"
