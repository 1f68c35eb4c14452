// Attributes in front of type declarations are constructor calls of
// subclasses of TCustomAttribute; declaring them runs nothing.
type TTag = class(TCustomAttribute)
  FName: String;
  constructor Create(const n: String);
end;
constructor TTag.Create(const n: String);
begin
  FName := n;
  PrintLn('tag ' + n);
end;
type [TTag('model')] [TTag('second')] TModel = class
  X: Integer;
end;
type [TTag('point')] TPoint = record
  X, Y: Integer;
end;
var m := TModel.Create;
m.X := 3;
PrintLn(m.ClassName + ' ' + IntToStr(m.X));
var t := TTag.Create('made');
PrintLn(t.FName);
