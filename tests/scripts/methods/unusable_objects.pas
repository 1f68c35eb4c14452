// Calls on a nil or destroyed object through a variable: a static method
// runs with a nil Self, everything else is refused at the call.
type TThing = class
  FValue: Integer;
  function Get: Integer; virtual;
  function Plain: Integer;
  function Peek: Integer;
end;
function TThing.Get: Integer; begin Result := FValue; end;
function TThing.Plain: Integer; begin Result := 42; end;
function TThing.Peek: Integer; begin Result := FValue; end;

procedure Attempt(const what: String; t: TThing; virt: Boolean);
begin
  try
    if virt then PrintLn(what + ' ' + IntToStr(t.Get))
    else PrintLn(what + ' ' + IntToStr(t.Plain));
  except
    on E: Exception do PrintLn(what + ': ' + E.Message);
  end;
end;

var t: TThing;
Attempt('nil static', t, False);
Attempt('nil virtual', t, True);
t := TThing.Create;
t.FValue := 3;
Attempt('live virtual', t, True);
t.Free;
Attempt('freed static', t, False);
Attempt('freed virtual', t, True);
t := nil;
PrintLn(IntToStr(t.Peek));
