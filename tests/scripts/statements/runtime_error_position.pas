// A run-time error names the statement that failed.
var zero := 0;
var r: Integer;
PrintLn('before');
r := 10 div zero;
PrintLn('not reached');
