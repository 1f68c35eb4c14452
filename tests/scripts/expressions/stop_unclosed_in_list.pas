// A membership list without its "]" stops the compilation.
var r := 1 in [1, 2;
