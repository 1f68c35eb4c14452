// A failed assertion without a message.
var r := 1;
PrintLn('before');
Assert(r < 0);
PrintLn('not reached');
