// A procedure call has no value: reported as an argument, and reading goes on.
var i := Abs(PrintLn('x'));
var j := Sqr('x');
