// Compiled programs and their runs as a host drives them: IzymProgram
// (messages, source files, new executions) and IzymProgramExecution
// (BeginProgram, RunBody, FinishProgram, Stop, the result and run-time
// messages), with the message classes both report through and the
// run-time exception classes (EScriptError, EScriptStopped, ...).
#pragma once

#include "zym/exec/execution.h"
#include "zym/exec/program.h"
#include "zym/exec/script_errors.h"
#include "zym/lexer/messages.h"
#include "zym/lexer/script_pos.h"
#include "zym/util/refcount.h"
#include "zym/util/ustring.h"
#include "zym/util/variant.h"
