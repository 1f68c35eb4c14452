// A debugger for one execution at a time, without any window: breakpoints
// by source file and line, run, step into, over and out, pause and stop,
// the call stack, the values of a frame's parameters, locals and of the
// globals, and watch expressions.
//
// It runs on the thread that runs the script. When it pauses (a breakpoint,
// a finished step, a pause request) the step hook calls OnPaused, which
// returns only when the host has decided what comes next: a window host
// runs a nested event loop in there, a test answers at once. While OnPaused
// runs, the frames and values can be read; they describe the statement
// about to run.
//
//   auto dbg = zym::MakeRef<zym::TzymDebugger>();
//   dbg->SetBreakpoint(zym::UnicodeString(zym::kMainModuleName), 12);
//   dbg->Handler = [](zym::TzymDebugger& d, const zym::TDebugPause& p) {
//     ... d.CallStack(), d.Locals(0), d.Evaluate(u"ray.Dir.X") ...
//     return zym::dcStepOver;
//   };
//   exec->SetDebugger(dbg.get());
//   exec->RunWhole();
//
// Attach the debugger before BeginProgram: it follows the calls from the
// start of the run.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "zym/exec/execution.h"
#include "zym/front/debug_lines.h"
#include "zym/front/debug_values.h"
#include "zym/lexer/script_pos.h"
#include "zym/util/ustring.h"

namespace zym {

class TzymMainProgram;
class TzymProgram;
class TSymbolTable;

// What the host tells a paused run to do next.
enum TDebugCommand : uint8_t {
  dcContinue,  // run to the next breakpoint (or a pause request)
  dcStepInto,  // pause at the next statement, entering calls
  dcStepOver,  // pause at the next statement of this frame or a caller
  dcStepOut,   // pause at the next statement of a caller
  dcStop,      // end the run as stopped ("Script was stopped.")
};

// Why the run paused.
enum TDebugPauseReason : uint8_t { prBreakpoint, prStep, prPauseRequest, prEntry };

struct TDebugPause {
  TDebugPauseReason Reason;
  TScriptPos Pos;     // the statement about to run
  int32_t Depth = 0;  // active calls: 0 in the main program
};

// A breakpoint as the host set it and where it took effect: a line without
// a statement moves it to the next line with one; Line is 0 while the
// file's statements are not known (no run yet) or when none follows.
struct TDebugBreakpoint {
  UnicodeString FileName;  // the registered name; empty for the main script
  int32_t RequestedLine = 0;
  int32_t Line = 0;
};

// One entry of the call stack; entry 0 is the innermost frame.
struct TDebugFrame {
  UnicodeString Routine;  // full name of the routine; empty for the main program
  TScriptPos Pos;         // the statement about to run, or the call in progress
  bool IsMain = false;
  bool HasData = false;   // a script routine whose values can be read
};

class TzymDebugger : public IDebugger {
  ZYM_CLASS(TzymDebugger, IDebugger)
 public:
  TzymDebugger();

  // The host's decision at a pause: calls Handler, or continues when none
  // is set. A host may override it instead.
  virtual TDebugCommand OnPaused(const TDebugPause& pause);
  std::function<TDebugCommand(TzymDebugger&, const TDebugPause&)> Handler;

  // Breakpoints. `fileName` is the source's registered name (compared
  // ignoring case; empty or "*MainModule*" for the main script). Answers
  // the line where the breakpoint takes effect (see TDebugBreakpoint).
  int32_t SetBreakpoint(const UnicodeString& fileName, int32_t line);
  // Removes the breakpoint set at (fileName, line) as requested or as it
  // took effect; false when there was none.
  bool RemoveBreakpoint(const UnicodeString& fileName, int32_t line);
  void ClearBreakpoints();
  const std::vector<TDebugBreakpoint>& Breakpoints() const noexcept { return breakpoints_; }

  // Learns the statement lines of `program` and resolves the breakpoints
  // against them before a run (DebugBegin does it for the run's program).
  // The debugger keeps the program alive until another one replaces it.
  void LoadProgram(TzymMainProgram& program);

  // Pause at the first statement of the next run.
  void SetBreakOnEntry(bool on) noexcept { breakOnEntry_ = on; }
  // Asks the run to pause at its next statement; from the thread that
  // runs the script (e.g. inside a host routine), or any other. A request
  // left over when a run begins is dropped.
  void Pause() noexcept { pauseRequested_.store(true, std::memory_order_relaxed); }
  // True while OnPaused runs.
  bool IsPaused() const noexcept { return paused_; }
  // The execution being debugged, between DebugBegin and DebugEnd.
  TzymExecution* Execution() const noexcept { return exec_; }
  // The statement lines of the program being debugged.
  const TDebugStatementLines& StatementLines() const noexcept { return lines_; }

  // While paused. Frame 0 is the innermost. Values and their accessors
  // stay valid until the run goes on.
  int32_t FrameCount() const noexcept { return exec_ ? count_ : 0; }
  std::vector<TDebugFrame> CallStack() const;
  // Parameters (with Result and Self) and then the locals in scope of
  // frame `frame`; in the main program only the variables of its inner
  // blocks (the rest are Globals); none for a host routine.
  std::vector<TDebugValue> Locals(int32_t frame);
  // The main program's globals and those of the script's units.
  std::vector<TDebugValue> Globals();
  // The fields of a record or object, the elements of an array.
  std::vector<TDebugValue> Expand(const TDebugValue& value);
  // A watch in scope of `frame`: names followed by ".member" and
  // "[index, ...]" parts, literals, + - * / div mod, comparisons and
  // parentheses over Integer, Float, String and Boolean values (indices
  // are Integer watches). A failure answers a value with IsError set.
  TDebugValue Evaluate(std::u16string_view expression, int32_t frame = 0);

  // IDebugger
  void DebugBegin(TzymExecution& exec) override;
  void DebugStep(TzymExecution& exec, const TExprBase* expr) override;
  void DebugEnd(TzymExecution& exec) override;
  void DebugEnterCall(TzymExecution& exec, const TExprBase* callExpr) override;
  void DebugLeaveCall(TzymExecution& exec, const TzymExprLocation& entry) override;
  const TExprBase* DebugLastStep() override { return lastStep_; }

 protected:
  ~TzymDebugger() override;

 private:
  // One active call as the debugger follows it; entry 0 is the main program.
  struct TFrameRec {
    const TExprBase* Call = nullptr;     // the call node; none for the main program
    const TzymProgram* Prog = nullptr;   // the body run, known from its first statement
    int32_t Base = 0;                    // its frame base
    const TExprBase* Last = nullptr;     // the last statement it stepped before its call
    TSymbolTable* BlockTable = nullptr;  // its innermost block when it made the next call
  };
  // The per-file line bits of the active breakpoints.
  struct TFileBits {
    const TSourceFile* File;
    std::vector<uint8_t> Bits;
  };

  // The frames as a plain array: a call pushes one without allocating
  // once the array has grown to the deepest recursion met.
  void PushFrame(const TExprBase* call, const TzymProgram* prog);
  // What a step looks at beyond the frame bookkeeping: only the pause
  // request; the breakpoint lines; the step command too.
  enum : uint8_t { kWatchPause, kWatchLines, kWatchStep };
  void UpdateAttention() noexcept {
    attention_ = mode_ != dcContinue ? kWatchStep : hasBreakpoints_ ? kWatchLines : kWatchPause;
  }
  // Whether the step command may end at a statement of the innermost frame.
  bool StepMayEndHere() const noexcept {
    const int32_t depth = count_ - 1;
    return mode_ == dcStepInto || (mode_ == dcStepOver && depth <= stepDepth_) ||
           (mode_ == dcStepOut && depth < stepDepth_);
  }

  // Decides whether the step pauses and runs the pause.
  [[gnu::noinline]] void CheckStep(TzymExecution& exec, const TExprBase* expr);
  bool BreakpointAt(const TScriptPos& pos);
  [[gnu::noinline]] void FindBits(const TSourceFile* file);
  // The first statement of a frame: its body and base.
  [[gnu::noinline]] static void LearnFrame(TzymExecution& exec, TFrameRec& top);
  void Resolve();
  void PauseAt(TzymExecution& exec, const TExprBase* expr, TDebugPauseReason reason);
  // The frame record of call-stack entry `frame` (0 = innermost).
  const TFrameRec* FrameAt(int32_t frame) const;
  TDebugFrameScope ScopeOf(int32_t frame);

  std::vector<TDebugBreakpoint> breakpoints_;
  std::vector<TFileBits> bits_;
  const TFileBits* lastBits_ = nullptr;  // of lastFile_
  const TSourceFile* lastFile_ = nullptr;
  bool hasBreakpoints_ = false;

  TzymExecution* exec_ = nullptr;
  Ref<TzymMainProgram> program_;
  TDebugStatementLines lines_;
  std::vector<TFrameRec> frames_;  // sized ahead; count_ are in use
  int32_t count_;
  TFrameRec* top_;  // the innermost, frames_[count_ - 1]
  TzymFlowState* flowState_ = nullptr;  // of the execution, for block tables
  uint8_t attention_ = kWatchPause;
  const TExprBase* lastStep_ = nullptr;

  // Stepping: the command and where it was given.
  TDebugCommand mode_ = dcContinue;
  int32_t stepDepth_ = 0;
  // The statement of the last pause: other statements on its line in the
  // same frame do not pause again until the frame steps another line.
  const TExprBase* guardExpr_ = nullptr;
  const TSourceFile* guardFile_ = nullptr;
  int32_t guardLine_ = 0;
  int32_t guardDepth_ = -1;

  std::atomic<bool> pauseRequested_{false};
  bool breakOnEntry_ = false;
  bool entryPending_ = false;  // the next step pause is the entry pause
  bool paused_ = false;
  std::unique_ptr<TDebugInspector> inspector_;
};

}  // namespace zym
