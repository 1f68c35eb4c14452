#include "zym/front/debugger.h"

#include "zym/exec/flow_exprs.h"
#include "zym/exec/program.h"
#include "zym/symbols/func_symbols.h"
#include "zym/symbols/symbol_table.h"
#include "zym/util/textcompare.h"

namespace zym {

namespace {

// The registered name a breakpoint's file name stands for.
std::u16string_view SourceName(const UnicodeString& fileName) {
  if (fileName.Length() == 0) return kMainModuleName;
  return fileName;
}

bool SameFile(const UnicodeString& a, const UnicodeString& b) { return SameTextFast(SourceName(a), SourceName(b)); }

}  // namespace

// One frame always stands, so that a step never finds the array empty.
TzymDebugger::TzymDebugger() : frames_(64), count_(1), top_(frames_.data()) {}

void TzymDebugger::PushFrame(const TExprBase* call, const TzymProgram* prog) {
  if (size_t(count_) == frames_.size()) [[unlikely]]
    frames_.resize(frames_.size() * 2);
  top_ = &frames_[size_t(count_++)];
  *top_ = TFrameRec{call, prog, 0, nullptr, nullptr};
}

TzymDebugger::~TzymDebugger() = default;

TDebugCommand TzymDebugger::OnPaused(const TDebugPause& pause) { return Handler ? Handler(*this, pause) : dcContinue; }

// ---------------------------------------------------------------- breakpoints

int32_t TzymDebugger::SetBreakpoint(const UnicodeString& fileName, int32_t line) {
  if (line <= 0) return 0;
  size_t at = breakpoints_.size();
  for (size_t i = 0; i < breakpoints_.size(); ++i)
    if (breakpoints_[i].RequestedLine == line && SameFile(breakpoints_[i].FileName, fileName)) at = i;
  if (at == breakpoints_.size()) breakpoints_.push_back(TDebugBreakpoint{fileName, line, 0});
  Resolve();
  return breakpoints_[at].Line;
}

bool TzymDebugger::RemoveBreakpoint(const UnicodeString& fileName, int32_t line) {
  for (size_t i = 0; i < breakpoints_.size(); ++i) {
    const TDebugBreakpoint& b = breakpoints_[i];
    if ((b.RequestedLine == line || (b.Line != 0 && b.Line == line)) && SameFile(b.FileName, fileName)) {
      breakpoints_.erase(breakpoints_.begin() + ptrdiff_t(i));
      Resolve();
      return true;
    }
  }
  return false;
}

void TzymDebugger::ClearBreakpoints() {
  breakpoints_.clear();
  Resolve();
}

// Collected afresh each time: compiling into a program adds code to it.
void TzymDebugger::LoadProgram(TzymMainProgram& program) {
  if (program_.get() != &program) program_ = Ref<TzymMainProgram>(&program);
  lines_.Collect(program);
  Resolve();
}

// Rebuilds the line bits: each breakpoint takes effect at the first
// statement line at or after the line it was set on.
void TzymDebugger::Resolve() {
  bits_.clear();
  lastBits_ = nullptr;
  lastFile_ = nullptr;
  for (TDebugBreakpoint& b : breakpoints_) {
    b.Line = 0;
    const TSourceFile* file = program_ ? program_->SourceFiles().Find(SourceName(b.FileName)) : nullptr;
    if (!file) continue;
    b.Line = lines_.NextStatementLine(file, b.RequestedLine);
    if (b.Line == 0) continue;
    TFileBits* entry = nullptr;
    for (TFileBits& f : bits_)
      if (f.File == file) entry = &f;
    if (!entry) entry = &bits_.emplace_back(TFileBits{file, {}});
    if (entry->Bits.size() <= size_t(b.Line)) entry->Bits.resize(size_t(b.Line) + 1, 0);
    entry->Bits[size_t(b.Line)] = 1;
  }
  hasBreakpoints_ = !bits_.empty();
  UpdateAttention();
}

void TzymDebugger::FindBits(const TSourceFile* file) {
  lastFile_ = file;
  lastBits_ = nullptr;
  for (const TFileBits& f : bits_)
    if (f.File == file) lastBits_ = &f;
}

bool TzymDebugger::BreakpointAt(const TScriptPos& pos) {
  if (pos.SourceFile != lastFile_) FindBits(pos.SourceFile);
  return lastBits_ && pos.Line > 0 && size_t(pos.Line) < lastBits_->Bits.size() && lastBits_->Bits[size_t(pos.Line)];
}

// ---------------------------------------------------------------- the execution's calls

void TzymDebugger::DebugBegin(TzymExecution& exec) {
  exec_ = &exec;
  const TzymProgram* main = exec.ActiveProgram;
  if (exec.Class().InheritsFrom(TzymProgramExecution::StaticClass())) {
    TzymMainProgram& program = static_cast<TzymProgramExecution&>(exec).Program();
    LoadProgram(program);
    main = &program;
  }
  count_ = 0;
  PushFrame(nullptr, main);
  flowState_ = FlowStateOf(exec);
  lastStep_ = nullptr;
  mode_ = breakOnEntry_ ? dcStepInto : dcContinue;
  UpdateAttention();
  entryPending_ = breakOnEntry_;
  stepDepth_ = 0;
  guardDepth_ = -1;
  pauseRequested_.store(false, std::memory_order_relaxed);
  inspector_.reset();
}

void TzymDebugger::DebugEnd(TzymExecution& exec) {
  if (exec_ != &exec) return;
  count_ = 1;
  top_ = frames_.data();
  *top_ = TFrameRec{};
  inspector_.reset();
  exec_ = nullptr;
  flowState_ = nullptr;
  mode_ = dcContinue;
  guardDepth_ = -1;
  UpdateAttention();
}

// The caller's running block is kept with its frame, for the values of
// its block-local variables while the callee runs.
void TzymDebugger::DebugEnterCall(TzymExecution&, const TExprBase* callExpr) {
  TFrameRec& caller = *top_;
  caller.Last = lastStep_;
  if (flowState_) caller.BlockTable = flowState_->CurrentBlockTable;
  PushFrame(callExpr, nullptr);
}

void TzymDebugger::DebugLeaveCall(TzymExecution&, const TzymExprLocation&) {
  if (count_ > 1) top_ = &frames_[size_t(--count_ - 1)];
}

// Every statement comes here while the debugger is attached: the frame
// learns its body and base at its first statement (the call nodes enter
// the call stack before or after switching the frame, depending on the
// kind of call). Without a breakpoint, a step command or a pause request
// nothing more is done.
void TzymDebugger::DebugStep(TzymExecution& exec, const TExprBase* expr) {
  if (!top_->Prog) [[unlikely]]
    LearnFrame(exec, *top_);
  lastStep_ = expr;
  if (attention_ == kWatchPause) {
    if (!pauseRequested_.load(std::memory_order_relaxed)) [[likely]]
      return;
  } else if (attention_ == kWatchLines || !StepMayEndHere()) {
    // Running to a breakpoint, or a step that cannot end in this frame:
    // only a statement on a breakpoint line needs a closer look.
    const TScriptPos pos = expr->Position();
    if (pos.SourceFile != lastFile_) [[unlikely]]
      FindBits(pos.SourceFile);
    const bool marked = lastBits_ && uint32_t(pos.Line) < lastBits_->Bits.size() && lastBits_->Bits[size_t(pos.Line)];
    if (!marked && !pauseRequested_.load(std::memory_order_relaxed)) return;
  }
  if (paused_) return;  // script code the host runs while paused
  CheckStep(exec, expr);
}

void TzymDebugger::LearnFrame(TzymExecution& exec, TFrameRec& top) {
  top.Prog = exec.ActiveProgram;
  top.Base = exec.Stack.FrameBase;
}

void TzymDebugger::CheckStep(TzymExecution& exec, const TExprBase* expr) {
  if (!IsSteppedStatement(expr)) return;
  const TScriptPos pos = expr->Position();
  const int32_t depth = count_ - 1;
  // Other statements on the line of the last pause, in its frame, do not
  // pause again; the statement itself does (a loop came round to it).
  bool guarded = false;
  if (guardDepth_ >= 0) {
    if (depth < guardDepth_) {
      guardDepth_ = -1;
    } else if (depth == guardDepth_) {
      if (pos.SourceFile == guardFile_ && pos.Line == guardLine_ && expr != guardExpr_)
        guarded = true;
      else
        guardDepth_ = -1;
    }
  }
  if (pauseRequested_.exchange(false, std::memory_order_relaxed)) {
    PauseAt(exec, expr, prPauseRequest);
    return;
  }
  if (guarded) return;
  if (mode_ != dcContinue && StepMayEndHere()) {
    PauseAt(exec, expr, entryPending_ ? prEntry : prStep);
  } else if (hasBreakpoints_ && BreakpointAt(pos)) {
    PauseAt(exec, expr, prBreakpoint);
  }
}

void TzymDebugger::PauseAt(TzymExecution& exec, const TExprBase* expr, TDebugPauseReason reason) {
  const TScriptPos pos = expr->Position();
  const int32_t depth = count_ - 1;
  entryPending_ = false;
  mode_ = dcContinue;
  UpdateAttention();
  TDebugPause pause{reason, pos, depth};
  TDebugCommand command;
  paused_ = true;
  try {
    command = OnPaused(pause);
  } catch (...) {
    paused_ = false;
    throw;
  }
  paused_ = false;
  guardExpr_ = expr;
  guardFile_ = pos.SourceFile;
  guardLine_ = pos.Line;
  guardDepth_ = depth;
  stepDepth_ = depth;
  switch (command) {
    case dcStepInto:
    case dcStepOver:
    case dcStepOut:
      mode_ = command;
      UpdateAttention();
      break;
    case dcStop:
      // The step hook sees the request as soon as this returns.
      exec.Stop();
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------- frames and values

const TzymDebugger::TFrameRec* TzymDebugger::FrameAt(int32_t frame) const {
  if (frame < 0 || frame >= count_) return nullptr;
  return &frames_[size_t(count_ - 1 - frame)];
}

std::vector<TDebugFrame> TzymDebugger::CallStack() const {
  std::vector<TDebugFrame> out;
  if (!exec_) return out;
  auto called = RuntimeHooks().CalledRoutine;
  for (size_t i = size_t(count_); i-- > 0;) {
    const TFrameRec& rec = frames_[i];
    TDebugFrame f;
    f.IsMain = i == 0;
    f.HasData = rec.Prog != nullptr;
    if (rec.Prog) {
      f.Routine = rec.Prog->RoutineFullName();
    } else if (called && rec.Call) {
      if (TSymbol* routine = called(rec.Call)) f.Routine = routine->FullName();
    }
    // A caller stands at the call it made; the innermost frame at the
    // statement about to run.
    const TExprBase* at = i + 1 == size_t(count_) ? lastStep_ : frames_[i + 1].Call ? frames_[i + 1].Call : rec.Last;
    if (at) f.Pos = at->Position();
    out.push_back(std::move(f));
  }
  return out;
}

TDebugFrameScope TzymDebugger::ScopeOf(int32_t frame) {
  TDebugFrameScope scope;
  const TFrameRec* rec = FrameAt(frame);
  if (!rec || !rec->Prog || !exec_) return scope;
  scope.Prog = rec->Prog;
  TSymbolTable* body = rec->Prog->BaseTable.get();
  TSymbolTable* innermost = rec->BlockTable;
  if (frame == 0) {
    TzymFlowState* state = FlowStateOf(*exec_);
    innermost = state ? state->CurrentBlockTable : nullptr;
  }
  // A block table that does not lead to the body's table is another
  // frame's (the body runs no block of its own yet).
  TSymbolTable* t = innermost;
  while (t && t != body) t = t->ParentTotal() ? t->Parents(0) : nullptr;
  scope.Innermost = t ? innermost : body;
  // Each enclosing level is seen in its innermost active frame.
  scope.Bases.assign(size_t(rec->Prog->NestingLevel()) + 1, -1);
  scope.Bases[0] = 0;
  for (size_t i = size_t(count_ - 1 - frame) + 1; i-- > 0;) {
    const TFrameRec& r = frames_[i];
    if (!r.Prog) continue;
    const size_t level = size_t(r.Prog->NestingLevel());
    if (level < scope.Bases.size() && scope.Bases[level] < 0) scope.Bases[level] = r.Base;
  }
  return scope;
}

std::vector<TDebugValue> TzymDebugger::Locals(int32_t frame) {
  if (!exec_ || !FrameAt(frame)) return {};
  if (!inspector_) inspector_ = std::make_unique<TDebugInspector>(*exec_);
  return inspector_->Locals(ScopeOf(frame));
}

std::vector<TDebugValue> TzymDebugger::Globals() {
  if (!exec_ || !program_) return {};
  if (!inspector_) inspector_ = std::make_unique<TDebugInspector>(*exec_);
  return inspector_->Globals(*program_);
}

std::vector<TDebugValue> TzymDebugger::Expand(const TDebugValue& value) {
  if (!exec_) return {};
  if (!inspector_) inspector_ = std::make_unique<TDebugInspector>(*exec_);
  return inspector_->Expand(value);
}

TDebugValue TzymDebugger::Evaluate(std::u16string_view expression, int32_t frame) {
  if (!exec_) {
    TDebugValue v;
    v.Name = UnicodeString(expression);
    v.Text = UnicodeString(kDebugNotRunning);
    v.IsError = true;
    return v;
  }
  if (!inspector_) inspector_ = std::make_unique<TDebugInspector>(*exec_);
  return inspector_->Evaluate(expression, ScopeOf(frame));
}

}  // namespace zym
