// Visibility specifiers: the first one of a class never draws a hint, even
// when it names the starting visibility; a later one that changes nothing
// does, at the strict hints level this script is run with.
type TA = class
published
  A: Integer;
public
  B: Integer;
public
  C: Integer;
private
  D: Integer;
end;
type TH = helper for Integer
public
  function Twice: Integer;
end;
function TH.Twice: Integer; begin Result := Self * 2; end;
var x := 4;
PrintLn(x.Twice);
