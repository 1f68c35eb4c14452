// A variable needs a type or a value.
var x;
