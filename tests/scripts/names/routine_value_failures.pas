// A run-time error inside a routine called through a routine value names
// that routine, as a direct call does, and its stack trace lists the call
// made through the value.
type TProc = procedure;
type TIntFunc = function(n: Integer): Integer;

procedure Boom;
var a: array of Integer;
begin
  a[3] := 1;
end;

function Check(n: Integer): Integer;
begin
  Assert(n > 0, 'positive');
  Result := n;
end;

procedure Relay(p: TProc);
begin
  p;
end;

procedure Report(const what: String);
begin
  try
    case what of
      'direct': Boom;
      'value': begin var p: TProc := Boom; p; end;
      'relayed': Relay(Boom);
      'function': begin var f: TIntFunc := Check; PrintLn(f(0)); end;
    end;
  except
    on E: Exception do begin
      PrintLn(what + ': ' + E.ClassName + ': ' + E.Message);
      PrintLn(E.StackTrace);
    end;
  end;
end;

Report('direct');
Report('value');
Report('relayed');
Report('function');

// The message names the routine the outermost call ran.
var p: TProc := Boom;
try
  Boom;
except
  on E: Exception do PrintLn(E.Message);
end;
try
  p;
except
  on E: Exception do PrintLn(E.Message);
end;
var f: TIntFunc := Check;
try
  f(-1);
except
  on E: Exception do PrintLn(E.Message + ' / ' + E.StackTrace);
end;

// A library routine reached through a value fails at the call, as it does
// when called by name.
var toInt := @StrToInt;
var text := 'x';
try
  PrintLn(StrToInt(text));
except
  on E: Exception do PrintLn(E.Message);
end;
try
  PrintLn(toInt(text));
except
  on E: Exception do PrintLn(E.Message);
end;

// A method reached through a value is named by its class.
type TCounter = class
  Items: array of Integer;
  procedure Bump; virtual;
end;
procedure TCounter.Bump; begin Items[Length(Items)] := 1; end;

var c := TCounter.Create;
p := c.Bump;
try
  p;
except
  on E: Exception do PrintLn(E.Message);
end;

// Uncaught, the run-time message names the routine the value held and
// stands where the error happened.
f := Check;
p := Boom;
p;
