unit LoopVarUnit;
interface
var Answer: Integer := 0;
function Forever: Integer;
implementation
function Forever: Integer;
begin
  while True do ;
  Result := 42;
end;
var Hidden: Integer := Forever;
end.
