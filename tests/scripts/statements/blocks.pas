// Statement lists: the last statement before "end" needs no ";", empty
// statements are allowed, and a block's names are its own.
var a: Integer;
var b: Integer;
begin a := 1; b := 2 end;
PrintLn(a + b);
begin end;
;;
begin
  var inner := 10;
  PrintLn(inner);
end;
begin
  var inner := 'again';
  PrintLn(inner);
end;
begin begin begin PrintLn('nested') end end end;
(5);
