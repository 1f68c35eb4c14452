// The counting for loop needs ":=".
var i: Integer;
for i = 1 to 2 do ;
