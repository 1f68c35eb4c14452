// The runner's --timeout covers a unit's finalization, which runs after the
// main block.
uses LoopFinalUnit;
PrintLn('main');
