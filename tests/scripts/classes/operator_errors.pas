// The checks of operator declarations, each with its message.
type TBag = class
  procedure AddItem(s: String);
  procedure Two(a, b: String);
  class operator += String uses AddItem;
  class operator += String uses AddItem;
end;
procedure TBag.AddItem(s: String); begin end;
procedure TBag.Two(a, b: String); begin end;

function Join(a, b: String): String; begin Result := a + b; end;
function Bump(var a: String; b: String): String; begin Result := a; end;
function Three(a, b, c: String): String; begin Result := a; end;
operator not (String, String): String uses Join;
operator + (String, Integer, Integer): String uses Join;
operator - (String, String): Integer uses Join;
operator * (String, String): String uses Three;
operator / (Integer, String): String uses Join;
operator ^ (String, String): String uses Bump;
operator < (String, String): String uses Join;
operator < (String, String): String uses Join;
procedure Local;
begin
  operator > (String, String): String uses Join;
end;
