// for ... in needs a string or an array.
var i: Integer;
for i in 5 do ;
