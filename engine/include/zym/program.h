// Compiled programs and their runs as a host drives them: IzymProgram
// (messages, source files, new executions) and IzymProgramExecution
// (BeginProgram, RunBody, FinishProgram, Stop, the result and run-time
// messages), with the message classes both report through and the
// run-time exception classes (EScriptError, EScriptStopped, ...).
#pragma once

#include "exec/execution.h"
#include "exec/program.h"
#include "exec/script_errors.h"
#include "lexer/messages.h"
#include "lexer/script_pos.h"
#include "util/refcount.h"
#include "util/ustring.h"
#include "util/variant.h"
