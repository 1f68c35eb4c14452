// Pedantic hints on parameters of a class type passed by reference: a const
// one always, a var one when the routine never writes it.
type TThing = class
  Name: String;
end;

procedure Show(const t: TThing);
begin
  PrintLn(t.Name);
end;

procedure Keep(var t: TThing);
begin
  PrintLn(t.Name);
end;

procedure Replace(var t: TThing);
begin
  t := TThing.Create;
  t.Name := 'new';
end;

var thing := TThing.Create;
thing.Name := 'old';
Show(thing);
Keep(thing);
Replace(thing);
PrintLn(thing.Name);
