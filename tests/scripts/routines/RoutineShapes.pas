unit RoutineShapes;
// A unit for nested.pas: interface routines are forward declarations, and
// the implementation may nest routines among a body's declarations.
interface

function Perimeter(w, h: Integer): Integer;
function Describe(w, h: Integer): String;
function Scale(v: Integer): Integer; overload;
function Scale(v: String): String; overload;

implementation

function Scale(v: Integer): Integer;
begin
  Result := v * 10;
end;

function Scale(v: String): String; overload;
begin
  Result := v + v;
end;

function Perimeter(w, h: Integer): Integer;
  function Side(n: Integer): Integer;
  begin
    Result := 2 * n;
  end;
var total: Integer;
begin
  total := Side(w);
  Result := total + Side(h);
end;

function Describe(w, h: Integer): String;
  function Area: Integer;
  begin
    Result := w * h;
  end;
  function Label(n: Integer): String;
    function Digits: String;
    begin
      Result := IntToStr(n);
    end;
  begin
    Result := '<' + Digits + '>';
  end;
begin
  Result := Label(Area) + Label(Perimeter(w, h));
end;

end.
