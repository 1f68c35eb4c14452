// A bare literal followed by a dot: the literal is a complete operand, so
// the dot ends the argument (the helper is reached through parentheses).
type TStringHelper = helper for String
  function Shout: String;
end;

function TStringHelper.Shout: String;
begin
  Result := Self + '!';
end;

PrintLn(('abc').Shout);
PrintLn('abc'.Shout);
