// A pure call that fails while it is folded is reported with its error; a
// routine of the script, or one that is not pure, is no constant.
const Failing = StrToInt('x');
function Three: Integer;
begin
  Result := 3;
end;
const FromScript = Three;
const Impure = UpperCase('abc');
