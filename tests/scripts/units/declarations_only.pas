// A script of declarations only runs and prints nothing.
var a: Integer;
var b := 2;
const C = 3;
resourcestring R = 'r';
