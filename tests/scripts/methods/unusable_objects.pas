// Calls on a nil or destroyed object through a variable: a static method
// runs with a nil Self, everything else is refused at the call.
type TThing = class
  FValue: Integer;
  FNext: TThing;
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

// Through a field of an object held by a variable, and through an element.
procedure Through(const what: String; holder: TThing);
begin
  try
    PrintLn(what + ' ' + IntToStr(holder.FNext.Get) + ' ' + IntToStr(holder.FNext.Plain));
  except
    on E: Exception do PrintLn(what + ': ' + E.Message);
  end;
end;
var h := TThing.Create;
Through('nil field', h);
h.FNext := TThing.Create;
h.FNext.FValue := 8;
Through('live field', h);
h.FNext.Free;
Through('freed field', h);
Through('nil holder', nil);
h.Free;
Through('freed holder', h);
var things: array of TThing;
things.Add(TThing.Create);
things.Add(nil);
things[0].FValue := 5;
var k: Integer;
for k := 0 to 2 do
  try
    PrintLn('element ' + IntToStr(things[k].Get));
  except
    on E: Exception do PrintLn('element: ' + E.Message);
  end;
t := nil;
PrintLn(IntToStr(t.Peek));
