#include "core/run_controller.h"

#include <zym/zym.h>

namespace lumarc {

using zym::UnicodeString;

void TTextPane::AddLine(const UnicodeString& line) {
  const std::u16string_view text = text_.view();
  if (!text.empty() && text.back() != u'\n') text_ += u"\r\n";
  text_ += line;
  text_ += u"\r\n";
}

UnicodeString LocalDateTimeText() { return zym::FormatDateTime(u"ddddd tt", zym::Now()); }

TRunController::TRunController(IResultPane& pane, TPictureSurface& surface, TRunControllerHost host)
    : pane_(pane),
      host_(std::move(host)),
      functions_(TCustomFunctionsHost{
          &surface, [this](const UnicodeString& line) { pane_.AddLine(line); }, [this] { return Now(); },
          [this] {
            if (host_.Pump) host_.Pump();
          }}),
      engine_(zym::MakeRef<zym::TZymScript>()),
      unit_(zym::MakeRef<zym::TzymUnit>()) {
  unit_->SetUnitName(UnicodeString(kCustomFunctionsUnitName));
  unit_->SetScript(engine_.get());
  functions_.Declare(*unit_);
}

TRunController::~TRunController() {
  try {
    FinishCurrent();
  } catch (...) {
    // The run's own failures are its messages; nothing is left to report.
  }
  execution_ = {};
  program_ = {};
  unit_->SetScript(nullptr);
}

void TRunController::FinishCurrent() {
  if (!execution_) return;
  const zym::TRunState state = execution_->ProgramState();
  if (state == zym::psRunning || state == zym::psStopRequested) execution_->FinishProgram();
}

void TRunController::Stop() {
  if (execution_) execution_->Stop();
}

void TRunController::Run(const UnicodeString& source) {
  if (running_) {
    // Inside the running script's Pump: the new run starts once it ended.
    pendingSource_ = source;
    rerun_ = true;
    Stop();
    return;
  }
  running_ = true;
  struct TRunning {
    bool& flag;
    ~TRunning() { flag = false; }
  } running{running_};
  UnicodeString next = source;
  for (;;) {
    rerun_ = false;
    RunOnce(next);
    if (!rerun_) break;
    next = std::move(pendingSource_);
    pendingSource_.Clear();
  }
}

void TRunController::RunOnce(const UnicodeString& source) {
  try {
    FinishCurrent();
  } catch (const zym::Exception&) {
    // A finalization that raised leaves the run unfinished for good; it is
    // dropped, or no later Run could start.
    execution_ = {};
  }
  program_ = engine_->Compile(source);
  if (host_.ShowOutput) host_.ShowOutput();
  pane_.Clear();
  pane_.AddLine(kStartedPrefix + Now());
  if (program_->Msgs().Count() > 0) {
    // Any message at all, a hint included, keeps the script from running.
    pane_.SetText(program_->Msgs().Describe());
  } else {
    try {
      execution_ = program_->NewExecution();
      if (debugger_) execution_->SetDebugger(debugger_);
      execution_->BeginProgram();
      execution_->RunBody(0);
    } catch (const zym::Exception& e) {
      pane_.SetText(UnicodeString(e.Class().name) + u": " + e.Message());
    }
  }
  pane_.AddLine(kFinishedPrefix + Now());
}

}  // namespace lumarc
