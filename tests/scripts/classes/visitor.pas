// A forward-declared class used before its declaration, Self passed on,
// chained calls on results, objects as var parameters, and an exception
// raised from a handler.
type TNode = class;
type TVisitor = class
  Count: Integer;
  procedure Visit(n: TNode);
end;
type TNode = class
  Kids: array of TNode;
  Name: String;
  constructor Create(const n: String);
  procedure Accept(v: TVisitor);
  function Add(k: TNode): TNode;
end;
constructor TNode.Create(const n: String); begin Name := n; end;
function TNode.Add(k: TNode): TNode; begin Kids.Add(k); Result := Self; end;
procedure TNode.Accept(v: TVisitor);
var k: TNode;
begin
  v.Visit(Self);
  for k in Kids do k.Accept(v);
end;
procedure TVisitor.Visit(n: TNode); begin Inc(Count); PrintLn(n.Name); end;
procedure Exchange(var a, b: TNode); var t: TNode; begin t := a; a := b; b := t; end;
var root := TNode.Create('root').Add(TNode.Create('a').Add(TNode.Create('a1'))).Add(TNode.Create('b'));
var v := TVisitor.Create;
root.Accept(v);
PrintLn(v.Count);
var x := TNode.Create('x'); var y := TNode.Create('y');
Exchange(x, y);
PrintLn(x.Name + y.Name);
try
  try
    raise Exception.Create('inner');
  except
    on E: Exception do raise Exception.Create('outer from ' + E.Message);
  end;
except
  on E: Exception do PrintLn(E.Message);
end;
