// The runner's --timeout covers a unit's initialization: a loop there is
// stopped like one in the main block.
uses LoopInitUnit;
PrintLn('never reached');
