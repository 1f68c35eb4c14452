// Operands a cast does not take.
var a := Integer('a');
var b := Float('a');
var c := Float(True);
var d := String(1);
var e := Boolean('a');
var f := Integer;
