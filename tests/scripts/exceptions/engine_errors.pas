// The engine's own run-time errors reach handlers as the system classes:
// failed casts, calls through empty routine values, bad array lengths,
// destroyed objects and failing library routines as EVarn (naming the
// engine's error class), failed contracts as EAssertionFailed. Running out
// of recursion gives no object at all: only a handler without "on" (or a
// finally part) sees it.
procedure Show(E: Exception);
begin
  if E is EVarn then
    PrintLn(E.ClassName + ' (' + EVarn(E).ExceptionClass + '): ' + E.Message)
  else
    PrintLn(E.ClassName + ': ' + E.Message);
end;

type TA = class end;
type TB = class(TA) end;
type IX = interface procedure Q; end;
type TProc = procedure;

function Half(n: Integer): Integer;
require n mod 2 = 0;
begin
  Result := n div 2;
end;

function Positive(n: Integer): Integer;
begin
  Result := n;
ensure
  Result > 0;
end;

procedure Recurse(n: Integer); begin Recurse(n + 1); end;

var o: TA := TA.Create;
try var b := o as TB; except on E: Exception do Show(E); end;
try var i := o as IX; except on E: Exception do Show(E); end;
var p: TProc;
try p; except on E: Exception do Show(E); end;
try PrintLn(Half(3)); except on E: Exception do Show(E); end;
try PrintLn(Positive(-1)); except on E: Exception do Show(E); end;
var a: array of Integer;
try a.SetLength(-1); except on E: Exception do Show(E); end;
var txt := 'abc';
try PrintLn(StrToInt(txt)); except on E: Exception do Show(E); end;
o.Free;
try PrintLn(o.ClassName); except on E: Exception do Show(E); end;
var none: Exception;
try raise none; except on E: Exception do Show(E); end;
try raise Exception.Create(''); except on E: Exception do PrintLn('empty message: [' + E.Message + ']'); end;

try Recurse(0); except PrintLn('no object: ' + BoolToStr(ExceptObject = nil)); end;
try
  try
    Recurse(0);
  except
    on E: Exception do PrintLn('never');
  end;
except
  PrintLn('passed the "on" handler');
end;
try
  try Recurse(0); finally PrintLn('finally ran'); end;
except
  PrintLn('and went on');
end;

// Uncaught, it ends the run.
Recurse(0);
