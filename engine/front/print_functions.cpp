#include "front/print_functions.h"

#include "exec/execution.h"
#include "exec/program.h"

namespace zym {

namespace {

constexpr char16_t kLineEnd[] = u"\r\n";

TzymResult* RunOutput(TzymExecution& exec) noexcept {
  if (!exec.Class().InheritsFrom(IzymProgramExecution::StaticClass())) return nullptr;
  return static_cast<IzymProgramExecution&>(exec).Output();
}

// The text of parameter "v" of the current call.
UnicodeString ValueText(TzymExecution& exec, TFuncSymbol* func) {
  return exec.Stack.LocalCell(func->Param(0)->FrameOffset()).ToString();
}

}  // namespace

void TPrintFunction::Invoke(TzymExecution& exec, TFuncSymbol* func) {
  UnicodeString text = ValueText(exec, func);
  if (TzymResult* out = RunOutput(exec)) out->AddString(text);
}

void TPrintLnFunction::Invoke(TzymExecution& exec, TFuncSymbol* func) {
  UnicodeString text = ValueText(exec, func);
  if (TzymResult* out = RunOutput(exec)) {
    out->AddString(text);
    out->AddString(UnicodeString(kLineEnd));
  }
}

}  // namespace zym
