// A special function needs its closing parenthesis: the compile stops.
var i := Length('abc';
var j := Sqr('x');
