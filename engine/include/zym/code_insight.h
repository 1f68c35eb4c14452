// The language service an editor asks while a script is written
// (TzymCodeInsight): the compile messages with their ranges, go to
// definition, references, hover, outline, completion, signature help and
// rename across a document and its units, with a compile that another
// thread can cancel.
#pragma once

#include "zym/front/code_insight.h"
