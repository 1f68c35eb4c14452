// A method value bound to nil, to a destroyed object or to a nil interface
// is made without a check; the call through it fails, at that call, with
// the message a direct call gives. A static method needs no object until
// it touches a field.
type TProc = procedure;
type IGreeter = interface
  procedure Greet;
end;
type TAnimal = class(TObject, IGreeter)
  Name: String;
  procedure Speak; virtual;
  procedure Plain;
  procedure Named;
  procedure Greet;
  class procedure Kind; virtual;
end;
type TAnimalClass = class of TAnimal;

procedure TAnimal.Speak; begin PrintLn('speak'); end;
procedure TAnimal.Plain; begin PrintLn('plain'); end;
procedure TAnimal.Named; begin PrintLn(Name); end;
procedure TAnimal.Greet; begin PrintLn('greet'); end;
class procedure TAnimal.Kind; begin PrintLn(ClassName); end;

procedure Run(const what: String; p: TProc);
begin
  try
    p;
  except
    on E: Exception do PrintLn(what + ': ' + E.Message);
  end;
end;

var none: TAnimal;
var gone := TAnimal.Create;
gone.Free;
var nobody: IGreeter;
var noClass: TAnimalClass;

var p: TProc := none.Speak;
PrintLn(Assigned(p));
Run('virtual on nil', p);
Run('static on nil', none.Plain);
Run('field of nil', none.Named);
Run('destroyed', gone.Plain);
Run('destroyed virtual', gone.Speak);
Run('nil interface', nobody.Greet);
Run('class method of nil', none.Kind);
Run('nil class reference', noClass.Kind);
noClass := TAnimal;
Run('class reference', noClass.Kind);

// Uncaught, the error stands at the call inside the routine that makes it.
procedure Later(p: TProc);
begin
  PrintLn('calling');
  p;
end;

p := none.Speak;
Later(p);
