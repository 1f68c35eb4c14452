// "@" takes a routine by reference; a routine value is called through the
// variable that holds it.
var toText := @IntToStr;
PrintLn(toText(42));
var again := toText;
PrintLn(again(7) + '!');
var say := @PrintLn;
say('said');
