// Assertions that hold run on; the one that fails ends the run with its
// message and position.
var r := 1;
Assert(r = 1);
PrintLn('Assert(r = 1) holds');
Assert(True, 'never shown');
PrintLn('Assert(True, message) holds');
Assert(r > 0, IntToStr(Inc(r)));
PrintLn('the message of a holding assertion is not evaluated: r = ' + IntToStr(r));
Assert(r = 2, 'r is ' + IntToStr(r));
PrintLn('not reached');
