// A class is declared only in a type declaration.
var c: class end;
