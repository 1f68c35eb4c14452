#include "zym/front/print_functions.h"

#include "zym/exec/execution.h"
#include "zym/exec/program.h"

namespace zym {

namespace {

// Shared by every run: its copies never touch a count.
const UnicodeString& LineEnd() {
  static const UnicodeString text = UnicodeString::MakeImmortal(u"\r\n");
  return text;
}

TzymResult* RunOutput(TzymExecution& exec) noexcept {
  if (!exec.Class().InheritsFrom(IzymProgramExecution::StaticClass())) return nullptr;
  return static_cast<IzymProgramExecution&>(exec).Output();
}

// Appends the text of parameter "v" of the current call. A string is
// handed over from its cell without a copy; other values are converted
// (which may raise) even when there is nowhere to write.
void WriteValue(TzymExecution& exec, TFuncSymbol* func, TzymResult* out) {
  Variant& v = exec.Stack.LocalCell(func->Param(0)->FrameOffset());
  if (v.vt == varString) {
    if (out) out->AddString(v.StringRef());
    return;
  }
  UnicodeString text = v.ToString();
  if (out) out->AddString(text);
}

}  // namespace

void TPrintFunction::Invoke(TzymExecution& exec, TFuncSymbol* func) { WriteValue(exec, func, RunOutput(exec)); }

void TPrintLnFunction::Invoke(TzymExecution& exec, TFuncSymbol* func) {
  TzymResult* out = RunOutput(exec);
  WriteValue(exec, func, out);
  if (out) out->AddString(LineEnd());
}

}  // namespace zym
