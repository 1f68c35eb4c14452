// A helper member reached through a literal of a type the helper does not
// help.
type TStringHelper = helper for String
  function Shout: String;
end;

function TStringHelper.Shout: String;
begin
  Result := Self + '!';
end;

PrintLn((1).Shout);
