// The Run and Stop commands without a window: the engine with its host unit
// "CustomFunctions", the last program and execution, and the lines the
// result pane shows. A window drives it with its editor text and its
// message pump; tests drive it with their own clock and pump.
//
// Everything runs on the caller's thread. Stop and Run may arrive while a
// script runs (inside its Pump call): Stop requests the stop; Run requests
// it too and starts the new run once the running script has unwound, so a
// run is never started nested inside another.
#pragma once

#include <functional>

#include <zym/zym.h>

#include "core/custom_functions.h"
#include "core/surface.h"

namespace lumarc {

// The result pane: a text of lines, each ended by "\r\n".
class IResultPane {
 public:
  virtual ~IResultPane() = default;
  virtual void Clear() = 0;
  // Appends one line.
  virtual void AddLine(const zym::UnicodeString& line) = 0;
  // Replaces the whole text.
  virtual void SetText(const zym::UnicodeString& text) = 0;
};

// A pane held as text, as a memo holds it.
class TTextPane final : public IResultPane {
 public:
  void Clear() override { text_.Clear(); }
  // A text that does not end with a line break gets one first.
  void AddLine(const zym::UnicodeString& line) override;
  void SetText(const zym::UnicodeString& text) override { text_ = text; }
  const zym::UnicodeString& Text() const noexcept { return text_; }

 private:
  zym::UnicodeString text_;
};

inline constexpr char16_t kStartedPrefix[] = u"Started: ";
inline constexpr char16_t kFinishedPrefix[] = u"Finished: ";

// The local date and time in the short date and long time formats.
zym::UnicodeString LocalDateTimeText();

struct TRunControllerHost {
  // The date-time text of the pane's lines; LocalDateTimeText when unset.
  std::function<zym::UnicodeString()> Now;
  // The window's message pump, run by the script's Pump; nothing when unset.
  std::function<void()> Pump;
  // Shows the output window at each Run; nothing when unset.
  std::function<void()> ShowOutput;
};

class TRunController {
 public:
  // `pane` and `surface` must outlive the controller.
  TRunController(IResultPane& pane, TPictureSurface& surface, TRunControllerHost host = {});
  TRunController(const TRunController&) = delete;
  TRunController& operator=(const TRunController&) = delete;
  // Ends a run left running, so that releasing it is not refused.
  ~TRunController();

  // Compiles `source` and, when it compiled without any message, runs it;
  // the pane shows "Started: ", the compile messages or what the script
  // wrote (or the exception that escaped the run), and "Finished: ".
  void Run(const zym::UnicodeString& source);
  // Requests the stop of the current execution; it takes effect at the
  // script's next statement.
  void Stop();
  // Ends the current execution if it is still running or stopping (the
  // window does so before it closes).
  void FinishCurrent();

  // The debugger each later run is attached to before it begins, so that
  // it follows the calls from the start; none runs without one. It must
  // outlive the runs it is attached to.
  void SetDebugger(zym::IDebugger* debugger) noexcept { debugger_ = debugger; }
  zym::IDebugger* Debugger() const noexcept { return debugger_; }

  zym::TZymScript& Engine() const noexcept { return *engine_; }
  zym::TzymUnit& HostUnit() const noexcept { return *unit_; }
  zym::IzymProgram* CurrentProgram() const noexcept { return program_.get(); }
  zym::IzymProgramExecution* CurrentExecution() const noexcept { return execution_.get(); }
  // True while a script runs (the caller is inside its Pump).
  bool Running() const noexcept { return running_; }
  // PutPixel calls since the controller was made, for a progress display.
  uint64_t PixelsDrawn() const noexcept { return functions_.PixelsDrawn(); }

 private:
  void RunOnce(const zym::UnicodeString& source);
  zym::UnicodeString Now() const { return host_.Now ? host_.Now() : LocalDateTimeText(); }

  IResultPane& pane_;
  TRunControllerHost host_;
  TCustomFunctions functions_;
  zym::Ref<zym::TZymScript> engine_;
  zym::Ref<zym::TzymUnit> unit_;
  zym::Ref<zym::IzymProgram> program_;
  zym::Ref<zym::IzymProgramExecution> execution_;
  zym::UnicodeString pendingSource_;
  zym::IDebugger* debugger_ = nullptr;
  bool running_ = false;
  bool rerun_ = false;
};

}  // namespace lumarc
