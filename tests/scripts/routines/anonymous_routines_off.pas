// Without closures an anonymous routine is refused with its message; it is
// still read whole, so reading goes on after it.
type TProc = procedure;
type TFunc = function(x: Integer): Integer;
var p: TProc := procedure begin PrintLn('never'); end;
var f: TFunc;
f := function(x: Integer): Integer
     var twice: Integer;
     begin
       twice := x * 2;
       Result := twice;
     end;
// A jump in the body belongs to the body, not to a loop around it.
while True do begin
  p := procedure begin break; end;
  break;
end;
var after := 1;
var g: TFunc := lambda(x) => x + 1;
var h := lambda: String => 'text';
var k: TProc := lambda begin PrintLn('body'); end;
