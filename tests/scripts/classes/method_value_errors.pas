// A method whose signature does not fit the expected routine type is called
// instead of taken as a value, and the result does not fit; an instance
// method through the class name needs an object.
type TProc = procedure;
type TIntFunc = function(n: Integer): Integer;
type TThing = class
  procedure Show;
  function Add(n: Integer): Integer;
end;

procedure TThing.Show; begin end;
function TThing.Add(n: Integer): Integer; begin Result := n; end;
procedure Run(f: TIntFunc); begin end;

var t := TThing.Create;
var f: TIntFunc := t.Show;
var p: TProc := t.Add;
Run(t.Show);
f := TThing.Add;
