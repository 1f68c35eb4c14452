// Overloads: chosen by argument types and counts, with defaults and
// forward declarations.
function Show(v: Integer): String; overload;
begin
  Result := 'Integer ' + IntToStr(v);
end;
function Show(v: Float): String; overload;
begin
  Result := 'Float ' + FloatToStr(v);
end;
function Show(v: String): String; overload;
begin
  Result := 'String ' + v;
end;
function Show(a, b: Integer): String; overload;
begin
  Result := 'pair ' + IntToStr(a + b);
end;
PrintLn(Show(1));
PrintLn(Show(1.5));
PrintLn(Show('one'));
PrintLn(Show(2, 3));

// Only Float and String: an Integer argument goes to the Float one.
procedure Put(v: Float); overload;
begin
  PrintLn('Put Float ' + FloatToStr(v));
end;
procedure Put(v: String); overload;
begin
  PrintLn('Put String ' + v);
end;
Put(7);

// A Variant argument prefers Float over Integer.
function Kind(v: Integer): String; overload;
begin
  Result := 'Integer';
end;
function Kind(v: Float): String; overload;
begin
  Result := 'Float';
end;
var vv: Variant := 3;
PrintLn('Variant goes to ' + Kind(vv));

// Defaults take part: Area(2) has no second argument.
function Area(w: Integer; h: Integer = 1): Integer; overload;
begin
  Result := w * h;
end;
function Area(w: Float): Float; overload;
begin
  Result := w * w;
end;
PrintLn('Area ' + IntToStr(Area(2)) + ' ' + IntToStr(Area(2, 5)) + ' ' + FloatToStr(Area(1.5)));

// Overloads declared forward and implemented later.
function Twice(v: Integer): Integer; overload; forward;
function Twice(v: String): String; overload; forward;
function Twice(v: Integer): Integer; overload;
begin
  Result := v * 2;
end;
function Twice(v: String): String; overload;
begin
  Result := v + v;
end;
PrintLn('forward overloads ' + IntToStr(Twice(21)) + ' ' + Twice('ab'));
