// Ctrl+C for the runner: the first interrupt asks the running script to
// stop, a second one ends the process. With no script running, the first
// already ends the process.
#pragma once

namespace zym::cli {

// A stop request; called from the signal handler, so it may only do what
// is async-signal-safe (an execution's Stop is: one atomic exchange).
using TStopRequest = void (*)(void* context);

// Installs the SIGINT handler (once; later calls do nothing).
void InstallInterruptHandler();

// Names the run that the next interrupt stops; null clears it. The exit
// status of a process ended by an interrupt is 130.
void SetInterruptTarget(TStopRequest request, void* context) noexcept;

// Interrupts received so far.
int InterruptCount() noexcept;

}  // namespace zym::cli
