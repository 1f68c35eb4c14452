// The start value of a counting loop is an Integer.
var i: Integer;
for i := 'a' to 2 do ;
