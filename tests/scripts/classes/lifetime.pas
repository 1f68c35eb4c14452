// Objects live while they are referenced: the destructor runs once, when
// the last reference goes or when Free or Destroy is called; objects still
// alive when the run ends get no destructor call.
type TNoisy = class
  FName: String;
  FOther: TNoisy;
  constructor Create(const AName: String);
  destructor Destroy; override;
end;

constructor TNoisy.Create(const AName: String);
begin
  FName := AName;
  PrintLn('create ' + FName);
end;

destructor TNoisy.Destroy;
begin
  PrintLn('destroy ' + FName);
  inherited;
end;

procedure Scoped;
var local: TNoisy;
begin
  local := TNoisy.Create('local');
  PrintLn('leaving Scoped');
end;

var a, b: TNoisy;
a := TNoisy.Create('a');
b := a;
a := nil;
PrintLn('b still holds it');
b := nil;
Scoped;

// Free runs the destructor; the last reference going later does not run it
// again.
a := TNoisy.Create('freed');
a.Free;
PrintLn('after Free');
a := nil;

// An explicit Destroy, the same.
a := TNoisy.Create('destroyed');
a.Destroy;
a := nil;

// Free on nil does nothing.
a.Free;

// A field keeps its object alive.
a := TNoisy.Create('owner');
a.FOther := TNoisy.Create('owned');
a := nil;

// A destroyed object refuses method calls and field access.
a := TNoisy.Create('gone');
a.Free;
try
  PrintLn(a.FName);
except
  on E: Exception do PrintLn(E.Message);
end;
try
  a.Free;
except
  on E: Exception do PrintLn(E.Message);
end;

// Never released: no destructor at the end of the run.
b := TNoisy.Create('kept');
PrintLn('end');
