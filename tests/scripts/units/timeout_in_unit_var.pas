// The runner's --timeout covers the initialiser of a unit variable, which
// runs before the main block.
uses LoopVarUnit;
PrintLn('never reached');
