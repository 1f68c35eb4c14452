unit HintedUnit;
// A unit's routines and blocks get the same hints as the main script's.
interface

function Twice(x: Integer): Integer;

implementation

function Twice(x: Integer): Integer;
var spare: Integer;
begin
  if x > 0 then begin
    var inner: String;
    var used := x;
    Result := used * 2;
  end else
    Result := 0;
end;

end.
