// The dialect's tokens as an editor meets them: the token types, which of
// them are keywords (KeywordKinds) and the text each one is written as
// (TokenDisplayText), so a host highlights exactly the words the engine
// reserves.
#pragma once

#include "zym/lexer/tokens.h"
