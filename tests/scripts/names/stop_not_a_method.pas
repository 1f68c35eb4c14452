// Only routine values can be called.
var x := 1;
x(1);
