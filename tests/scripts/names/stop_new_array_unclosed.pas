// The lengths of new T[...] end with "]".
var a := new Integer[1;
