// A literal in parentheses starts a member chain, so the helpers of its
// type apply to it: methods, chained calls and helper constants.
type TStringHelper = helper for String
  function Shout: String;
  const Mark = '!';
end;
function TStringHelper.Shout: String;
begin
  Result := UpperCase(Self) + Mark;
end;
type TIntHelper = record helper for Integer
  function Twice: Integer;
  function Plus(n: Integer): Integer;
end;
function TIntHelper.Twice: Integer; begin Result := Self * 2; end;
function TIntHelper.Plus(n: Integer): Integer; begin Result := Self + n; end;
type TFloatHelper = helper for Float
  function Half: Float;
end;
function TFloatHelper.Half: Float; begin Result := Self / 2; end;
PrintLn(('abc').Shout);
PrintLn((1).Twice);
PrintLn((20).Plus(1).Twice);
PrintLn((2.5).Half);
PrintLn((3 + 4).Twice);
PrintLn(('a' + 'b').Shout.Shout);
PrintLn(('x').Mark);
