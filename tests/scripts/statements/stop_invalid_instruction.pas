// A variable alone is no statement.
var x := 1;
x;
