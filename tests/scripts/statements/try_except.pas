// try with except, finally, both, handlers by class, and re-raising.
var zero := 0;
var r: Integer;
try
  r := 1 div zero;
  PrintLn('not reached');
except
  PrintLn('caught');
end;
try
  r := 1 div zero;
except
  on E: Exception do PrintLn('caught by class');
end;
try
  r := 1 div zero;
except
  on E: EAssertionFailed do PrintLn('wrong handler');
else
  PrintLn('else part');
end;
try
  PrintLn('body');
finally
  PrintLn('finally');
end;
try
  r := 1 div zero;
except
  PrintLn('except');
finally
  PrintLn('then finally');
end;
try
  try
    r := 1 div zero;
  except
    raise;
  end;
except
  PrintLn('re-raised');
end;
try
  try
    r := 1 div zero;
  finally
    PrintLn('finally runs on the way out');
  end;
except
  PrintLn('outer');
end;
var i: Integer;
for i := 1 to 3 do
  try
    if i = 2 then break;
    PrintLn(i);
  finally
    PrintLn('leaving ' + IntToStr(i));
  end;
