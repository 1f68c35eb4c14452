// Names: variables, constants, resource strings and routines, found
// without regard to case and through unit names.
const Answer = 42;
const Greeting = 'hello';
const Half = 0.5;
resourcestring Title = 'Title text';
var counter := 1;
PrintLn(Answer);
PrintLn(ANSWER + answer);
PrintLn(Greeting + '!');
PrintLn(Half * 3);
PrintLn(Title);
COUNTER := Counter + 1;
PrintLn(counter);
printLN('routine names too');
Default.PrintLn('through the unit name');
PrintLn(Internal.IntToStr(5));
begin
  var counter := 'shadowed';
  PrintLn(counter);
end;
PrintLn(counter);
