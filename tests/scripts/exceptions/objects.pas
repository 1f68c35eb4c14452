// Exceptions are objects: user classes with their own fields, handlers
// chosen by class in order, re-raise, ExceptObject, and the engine's own
// run-time errors caught as Exception.
type EParse = class(Exception)
  FLine: Integer;
  constructor Create(const Msg: String; ALine: Integer);
end;
type ESyntax = class(EParse)
end;

constructor EParse.Create(const Msg: String; ALine: Integer);
begin
  inherited Create(Msg);
  FLine := ALine;
end;

procedure Level3(n: Integer);
begin
  if n = 1 then raise ESyntax.Create('bad token', 42);
  if n = 2 then raise EParse.Create('bad file', 7);
  if n = 3 then raise Exception.Create('plain');
end;
procedure Level2(n: Integer); begin Level3(n); end;
procedure Level1(n: Integer); begin Level2(n); end;

var n: Integer;
for n := 1 to 3 do
  try
    Level1(n);
  except
    on E: ESyntax do PrintLn('syntax at ' + IntToStr(E.FLine) + ': ' + E.Message);
    on E: EParse do PrintLn(E.ClassName + ' at ' + IntToStr(E.FLine) + ': ' + E.Message);
    on E: Exception do PrintLn('other ' + E.ClassName + ': ' + E.Message);
  end;

// The first handler that fits wins, even a general one.
try
  Level1(1);
except
  on E: Exception do PrintLn('general first: ' + E.ClassName);
  on E: ESyntax do PrintLn('never');
end;

// A handler for an unrelated class lets the exception go on.
try
  try
    Level1(2);
  except
    on E: ESyntax do PrintLn('never');
  end;
except
  on E: EParse do PrintLn('outer got ' + E.Message);
end;

// raise; in a handler goes on with the same object.
var kept: Exception;
try
  try
    Level1(1);
  except
    on E: Exception do begin
      kept := E;
      raise;
    end;
  end;
except
  on E: ESyntax do PrintLn('re-raised ' + E.ClassName + ', same object: ' + BoolToStr(E = kept));
end;

// ExceptObject is the exception being handled, nil outside handlers.
PrintLn(ExceptObject = nil);
try
  raise Exception.Create('current');
except
  PrintLn(ExceptObject.Message);
  PrintLn(ExceptObject.ClassName);
end;

// Run-time errors of the engine are exceptions too.
var a: array of Integer;
try
  a[3] := 1;
except
  on E: EVarn do PrintLn(E.ClassName + ' (' + E.ExceptionClass + '): ' + E.Message);
end;
var zero := 0;
try
  PrintLn(1 div zero);
except
  on E: Exception do PrintLn(E.ClassName + ': ' + E.Message);
end;
var nobody: TObject;
try
  PrintLn(nobody.ClassName);
except
  on E: Exception do PrintLn(E.Message);
end;
try
  Assert(zero = 1, 'zero is not one');
except
  on E: EAssertionFailed do PrintLn(E.ClassName + ': ' + E.Message);
end;

// The stack trace lists the calls active when the exception was made.
procedure Deep;
begin
  raise Exception.Create('deep');
end;
procedure Caller; begin Deep; end;
try
  Caller;
except
  on E: Exception do PrintLn(E.StackTrace);
end;

// finally parts run on the way out and free what they hold.
type TResource = class
  FName: String;
  destructor Destroy; override;
end;
destructor TResource.Destroy;
begin
  PrintLn('released ' + FName);
  inherited;
end;
procedure UseResource;
var r: TResource;
begin
  r := TResource.Create;
  r.FName := 'r1';
  try
    Level1(3);
  finally
    r.Free;
  end;
end;
try
  UseResource;
except
  on E: Exception do PrintLn('after finally: ' + E.Message);
end;

// A run-time error's stack trace lists the calls active where it happened.
procedure Fails; var cells: array of Integer; begin cells[1] := 0; end;
procedure CallsFails; begin Fails; end;
try
  CallsFails;
except
  on E: Exception do PrintLn(E.StackTrace);
end;
