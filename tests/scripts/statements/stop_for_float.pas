// The control variable of a counting loop is an Integer.
var f: Float;
for f := 1 to 2 do ;
