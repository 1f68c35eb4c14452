// A routine value checks its arguments like the routine; "@" needs a
// routine.
var toText := @IntToStr;
PrintLn(toText('a'));
PrintLn(toText());
var k := @5;
toText;
