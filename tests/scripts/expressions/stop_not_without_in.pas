// "not" between two operands must be followed by "in".
var x := 1;
var b := x not 5;
