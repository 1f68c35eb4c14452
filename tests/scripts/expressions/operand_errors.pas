// Operators that do not apply to their operands are reported at the
// operator, and reading goes on.
var a := 'a' + 1;
var b := 2 * 'b';
var c := 'a' < 1;
var d := True + 1;
var e := 1 div 2.5;
var f := 1 ^ 2;
var g := 1 << 2;
var h := not 'a';
var i := -'a';
var j := +'a';
var k := @5;
var l := 1 + PrintLn(1);
var m := Integer + 1;
var n := 'a' in [1, 2];
