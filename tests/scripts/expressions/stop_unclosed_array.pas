// An array literal without its "]" stops the compilation.
var r := [1, 2;
