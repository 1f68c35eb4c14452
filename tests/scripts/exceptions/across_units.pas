// An exception class and a raising method declared in a unit, caught by
// class in the main program; the unit's class is used like a local one.
uses StoreUnit;

var s := TStore.Create(3);
try
  Fill(s, 5);
except
  on E: EStoreFull do
    PrintLn(E.ClassName + ' (' + IntToStr(E.Capacity) + '): ' + E.Message);
end;
PrintLn(s.Count);

type TBigStore = class(TStore)
  procedure Put(const item: String);
end;
procedure TBigStore.Put(const item: String);
begin
  inherited Put(item + '!');
end;
var b := TBigStore.Create(1);
try
  b.Put('x');
  b.Put('y');
except
  on E: Exception do PrintLn('big: ' + E.Message);
end;
PrintLn(b.Count);
