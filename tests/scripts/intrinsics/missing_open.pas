// A special function needs its opening parenthesis: the compile stops.
var i := Abs 5;
var j := Sqr 'x';
