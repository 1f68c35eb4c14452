// Helpers add methods, properties and class constants to records, classes
// (and their subclasses), interfaces and base types; a helper's member wins
// over the helped type's own of the same name, which inherited reaches. A record reaches its helper
// by reference, read-only.
type TStringHelper = helper for String
  function Shout: String;
  function Words: Integer;
  function GetFirst: String;
  property First: String read GetFirst;
  const Blank = ' ';
end;

function TStringHelper.Shout: String;
begin
  Result := UpperCase(Self) + '!';
end;

function TStringHelper.Words: Integer;
var i: Integer;
begin
  Result := 1;
  for i := 1 to Length(Self) do
    if Self[i] = Blank then Inc(Result);
end;

function TStringHelper.GetFirst: String;
begin
  Result := Copy(Self, 1, Pos(Blank, Self + Blank) - 1);
end;

type TIntegerHelper = record helper for Integer
  function IsEven: Boolean;
  function Times(n: Integer): Integer;
end;

function TIntegerHelper.IsEven: Boolean;
begin
  Result := Self mod 2 = 0;
end;

function TIntegerHelper.Times(n: Integer): Integer;
begin
  Result := Self * n;
end;

type TPoint = record
  X, Y: Integer;
end;

type TPointHelper = record helper for TPoint
  function Moved(dx: Integer): TPoint;
  function Text: String;
end;

function TPointHelper.Moved(dx: Integer): TPoint;
begin
  Result := Self;
  Result.X := X + dx;
end;

function TPointHelper.Text: String;
begin
  Result := '(' + IntToStr(X) + ', ' + IntToStr(Y) + ')';
end;

type TAnimal = class
  function Name: String; virtual;
end;
type TCat = class(TAnimal)
  function Name: String; override;
end;
function TAnimal.Name: String; begin Result := 'animal'; end;
function TCat.Name: String; begin Result := 'cat'; end;

type TAnimalHelper = class helper for TAnimal
  function Greet: String;
  class function Family: String;
end;

function TAnimalHelper.Greet: String;
begin
  Result := 'hello, ' + Name;
end;

class function TAnimalHelper.Family: String;
begin
  Result := 'animals';
end;

var s := 'the quick fox';
PrintLn(s.Shout);
PrintLn(s.Words);
PrintLn(s.First);
var n := 6;
PrintLn(n.IsEven);
PrintLn(n.Times(7).IsEven);
PrintLn((n + 1).IsEven);
var p: TPoint;
p.Y := 2;
PrintLn(p.Moved(5).Moved(1).Text);
PrintLn(p.Text);
var a: TAnimal := TCat.Create;
PrintLn(a.Greet);
PrintLn(TCat.Create.Greet);
PrintLn(TAnimal.Family);
type TBox = class
  function Info: String;
end;
function TBox.Info: String; begin Result := 'own'; end;
type TBoxHelper = class helper for TBox
  function Info: String;
end;
function TBoxHelper.Info: String; begin Result := 'helper around ' + inherited Info; end;
PrintLn(TBox.Create.Info);
