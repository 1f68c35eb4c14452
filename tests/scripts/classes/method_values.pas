// A method named without arguments where a routine type is expected is a
// routine value bound to its object (or class, or the object behind an
// interface): assigned, passed as an argument and called later.
type TProc = procedure;
type TIntFunc = function(n: Integer): Integer;
type TStrFunc = function: String;

type TAdder = class
  Base: Integer;
  procedure Hello;
  function Add(n: Integer): Integer;
  class function Neg(n: Integer): Integer;
end;

procedure TAdder.Hello; begin PrintLn('hello ' + IntToStr(Base)); end;
function TAdder.Add(n: Integer): Integer; begin Result := Base + n; end;
class function TAdder.Neg(n: Integer): Integer; begin Result := -n; end;

procedure Run(f: TIntFunc; v: Integer);
begin
  PrintLn(f(v));
end;

procedure Call(p: TProc);
begin
  p;
end;

// The value reads the object's fields when it is called, and keeps the
// object alive after the last variable lets it go.
var a := TAdder.Create;
a.Base := 10;
var p: TProc := a.Hello;
p;
var f: TIntFunc := a.Add;
PrintLn(f(5));
a.Base := 20;
PrintLn(f(5));
Run(a.Add, 1);
Run(TAdder.Neg, 3);
f := TAdder.Neg;
PrintLn(f(4));
var g: TIntFunc := @a.Add;
PrintLn(g(2));
p := a.Hello;
a := nil;
p;
Call(p);

// A virtual method is bound to the override of the object's class, also
// when the value is taken inside a method by the bare name.
type TAnimal = class
  Name: String;
  procedure Speak; virtual;
  function Grab: TProc;
  procedure Later;
end;
type TDog = class(TAnimal)
  procedure Speak; override;
end;

procedure TAnimal.Speak; begin PrintLn(Name + ' ...'); end;
procedure TDog.Speak; begin PrintLn(Name + ' woof'); end;

function TAnimal.Grab: TProc;
begin
  Result := Speak;
end;

procedure TAnimal.Later;
var q: TProc;
begin
  q := Speak;
  Name := Name + '!';
  q;
end;

var pet: TAnimal := TDog.Create;
pet.Name := 'rex';
p := pet.Speak;
p;
p := pet.Grab;
p;
pet.Later;
var cat := TAnimal.Create;
cat.Name := 'tom';
Call(cat.Speak);
Call(cat.Grab);

// A value bound to nil is assigned; calling a virtual method through it
// fails at run time, at the call.
var none: TAnimal;
p := none.Speak;
PrintLn(Assigned(p));
try
  p;
  PrintLn('not reached');
except
  on E: Exception do PrintLn(E.Message);
end;

// Through an interface the value holds the implementing object.
type IGreeter = interface
  function Greet: String;
end;
type TGreeter = class(TObject, IGreeter)
  Word: String;
  function Greet: String;
end;

function TGreeter.Greet: String; begin Result := Word; end;

var gr := TGreeter.Create;
gr.Word := 'hi';
var i: IGreeter := gr;
var s: TStrFunc := i.Greet;
gr := nil;
i := nil;
PrintLn(s());
