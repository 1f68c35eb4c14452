// The compile-and-run fuzz target: one input is the bytes of a source file.
// It is decoded as the runner decodes a file, compiled with two include
// files at hand, and, when it compiled, run with a short time-out on each
// phase of its run.
//
// A finding is anything that escapes Compile or the run (an exception, and
// under the sanitizers any memory or undefined-behaviour fault), a compile
// message that stands at no position, and a run whose output or messages
// differ between register code and the expression tree (the same source
// compiled a second time with the tree forced, every run starting from the
// same random state; runs that a time-out or the native stack ended, and
// programs whose two runs on register code differ, as with the clock, are
// not compared).
// All abort, so that libFuzzer keeps the input; the replay driver
// (replay_main.cpp) reports the input's name before it aborts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include "zym/exec/execution.h"
#include "zym/exec/guardian.h"
#include "zym/exec/program.h"
#include "zym/exec/script_errors.h"
#include "zym/front/engine.h"
#include "zym/lexer/source_reader.h"

using namespace zym;

namespace {

// Inputs past this size only slow the search down; what they could reach
// the size-limit and hostile-input tests reach.
constexpr size_t kMaxInputBytes = 1 << 16;
// Per phase of a run: the body, the unit initialisations, the finalisations.
constexpr int32_t kRunMilliseconds = 100;
// The sanitizers' frames are large: a shallower script recursion keeps the
// native stack well within its budget.
constexpr int32_t kMaxRecursionDepth = 256;

// Include files a mutated source may name: an ordinary one, one that ends
// inside a comment and one that includes itself.
constexpr char16_t kPlainInclude[] = u"var included := 1;\r\nprocedure FromInclude; begin end;\r\n";
constexpr char16_t kOpenCommentInclude[] = u"var fromOpen := 2; { never closed\r\n";
constexpr char16_t kSelfInclude[] = u"{$I 'self.inc'}\r\n";

[[noreturn]] void Finding(const std::string& what) {
  std::fprintf(stderr, "fuzz finding: %s\n", what.c_str());
  std::abort();
}

class TPhaseWatch {
 public:
  TPhaseWatch(IzymProgramExecution* exec, int32_t ms) : exec_(exec) { WatchRun(exec_, ms); }
  ~TPhaseWatch() { UnwatchRun(exec_); }
  TPhaseWatch(const TPhaseWatch&) = delete;
  TPhaseWatch& operator=(const TPhaseWatch&) = delete;

 private:
  IzymProgramExecution* exec_;
};

TZymScript* NewEngine(bool forceTree) {
    auto* e = new TZymScript();
    e->Config().SetForceTree(forceTree);
    e->SetOnInclude([](const UnicodeString& name, UnicodeString& text) {
      const std::u16string_view n = name.view();
      if (n == u"a.inc") text = UnicodeString(kPlainInclude);
      else if (n == u"open.inc") text = UnicodeString(kOpenCommentInclude);
      else if (n == u"self.inc") text = UnicodeString(kSelfInclude);
    });
    e->Config().SetMaxDataSize(1 << 22);
    e->Config().SetMaxRecursionDepth(kMaxRecursionDepth);
    return e;
}

TZymScript& Engine() {
  static TZymScript* engine = NewEngine(false);
  return *engine;
}

TZymScript& TreeEngine() {
  static TZymScript* engine = NewEngine(true);
  return *engine;
}

// Runs the program phase by phase under the time-out and answers what it
// printed and its messages; empty when the run may have ended by chance (a
// time-out, the native stack). A failing finalisation reaches the caller of
// FinishProgram as a script error.
std::string Run(IzymProgram& program) {
  Ref<IzymProgramExecution> exec = program.NewExecution();
  exec->RandomState = 0x2545F4914F6CDD1DULL;
  {
    TPhaseWatch watch(exec.get(), kRunMilliseconds);
    exec->BeginProgram();
  }
  if (exec->ProgramState() == psRunning) exec->RunBody(kRunMilliseconds);
  const TRunState s = exec->ProgramState();
  if (s == psRunning || s == psStopRequested) {
    try {
      TPhaseWatch watch(exec.get(), kRunMilliseconds);
      exec->FinishProgram();
    } catch (const EScriptError&) {
    }
  }
  const std::string messages = exec->Msgs().Describe().ToUtf8();
  std::string text = (exec->Output() ? exec->Output()->ToString().ToUtf8() : std::string()) + messages;
  if (messages.find("Script was stopped.") != std::string::npos ||
      messages.find("exhausted the native stack") != std::string::npos)
    text.clear();
  if (exec->ProgramState() == psReadyToRun) exec->Close();
  return text;
}

// ZYM_FUZZ_VERBOSE prints each input's compile messages (for a look at
// what a replayed input does).
const bool kVerbose = std::getenv("ZYM_FUZZ_VERBOSE") != nullptr;

void CheckMessages(IzymProgram& program) {
  TzymCompileMessageList& msgs = program.Msgs();
  if (kVerbose) std::fprintf(stderr, "%s\n", msgs.Describe().ToUtf8().c_str());
  for (int32_t i = 0; i < msgs.Count(); ++i) {
    TzymMessage* m = msgs.GetMsg(i);
    const bool positioned = m->Class().InheritsFrom(TScriptMessage::StaticClass()) &&
                            static_cast<TScriptMessage*>(m)->Pos().SourceFile;
    if (!positioned) Finding("a compile message without a position: " + m->Describe().ToUtf8());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInputBytes) return -1;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Ref<IzymProgram> program;
  try {
    UnicodeString source;
    try {
      source = DecodeSourceBytes(bytes);
    } catch (const EStreamError&) {
      return 0;  // an encoding the reader refuses, with its message
    }
    program = Engine().Compile(source);
    CheckMessages(*program);
    if (!program->Msgs().ErrorsFound()) {
      const std::string registers = Run(*program);
      const bool repeatable = !registers.empty() && Run(*program) == registers;
      Ref<IzymProgram> tree = TreeEngine().Compile(source);
      if (repeatable && !tree->Msgs().ErrorsFound()) {
        const std::string treeText = Run(*tree);
        if (!registers.empty() && !treeText.empty() && registers != treeText)
          Finding("register code and tree differ:\n--- register code:\n" + registers.substr(0, 2000) +
                  "\n--- tree:\n" + treeText.substr(0, 2000));
      }
      tree->Close();
    }
    program->Close();
  } catch (const std::exception& e) {
    Finding(std::string("raised: ") + e.what());
  } catch (...) {
    Finding("raised a non-exception");
  }
  return 0;
}
