// new T[...] needs a type and Integer lengths.
var x := 3;
var a := new x[2];
var b := new Integer['two'];
