// The right side of "in" is a list, an array or an object.
var x := 1;
var r := 1 in x;
