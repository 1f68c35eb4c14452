// Messages of for ... in that let reading go on.
type TColor = (Red, Green);
type TOther = (Left, Right);
var o: TOther;
for o in TColor do ;
var i: Integer;
for i in Integer do ;
var a: array of Integer;
var s: String;
for s in a do ;
