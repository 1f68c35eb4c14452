// A unit finalization that fails after the main block ran is a run-time
// error of the run: what was printed stays, the runner exits with 2.
uses FailingFinalUnit;
PrintLn('main');
