// Inc, Dec and Swap write their variables, as a routine with var
// parameters does: none of these gets the "never written" hint, while the
// variable that is only read does.
var counter: Integer;
Inc(counter);
var down: Integer;
Dec(down, 2);
var left, right: Float;
Swap(left, right);
var text: String;
Insert('a', text, 1);
var onlyRead: Integer;
PrintLn(counter + down + onlyRead);
PrintLn(left + right);
PrintLn(text);
