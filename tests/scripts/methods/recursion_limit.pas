// A method recursing on its own Self without end stops at the recursion
// limit with the message of any call, at the call that went too deep.
type TDeep = class
  function Down(n: Integer): Integer; virtual;
end;
function TDeep.Down(n: Integer): Integer;
begin
  Result := Down(n + 1) + 1;
end;

var d := TDeep.Create;
PrintLn('start');
PrintLn(d.Down(0));
