// Records: fields, defaults, nesting, anonymous records and copies.
type TPoint = record
  X, Y: Integer;
end;

type TShape = record
  Name: String = 'unnamed';
  Scale := 1.5;
  Visible: Boolean = True;
  Origin: TPoint;
  Corners: array [0..1] of TPoint;
end;

var p: TPoint;
p.X := 3;
p.Y := p.X * 2;
PrintLn('p = ' + IntToStr(p.X) + ', ' + IntToStr(p.Y));

var shape: TShape;
PrintLn('default name: ' + shape.Name);
PrintLn('default scale: ' + FloatToStr(shape.Scale));
PrintLn('default visible: ' + BoolToStr(shape.Visible));
PrintLn('default origin: ' + IntToStr(shape.Origin.X) + ', ' + IntToStr(shape.Origin.Y));

shape.Origin := p;
shape.Corners[1].Y := 42;
shape.Corners[0] := shape.Origin;
PrintLn('nested: ' + IntToStr(shape.Origin.Y) + ' ' + IntToStr(shape.Corners[1].Y) + ' ' + IntToStr(shape.Corners[0].X));

// Assignment copies every cell, nested records and arrays included.
var saved: TShape;
saved := shape;
shape.Origin.X := 100;
shape.Corners[1].Y := 0;
shape.Name := 'changed';
PrintLn('saved: ' + saved.Name + ' ' + IntToStr(saved.Origin.X) + ' ' + IntToStr(saved.Corners[1].Y));
var inferred := saved;
saved.Scale := 3;
PrintLn('inferred scale: ' + FloatToStr(inferred.Scale));

// An anonymous record, its fields published.
var pair: record
  Key: String;
  Value: Integer = 7;
end;
pair.Key := 'seven';
PrintLn('pair: ' + pair.Key + ' = ' + IntToStr(pair.Value));

// Visibility specifiers do not change how fields are used in their unit.
type TAccount = record
  private
    Balance: Float;
  public
    Owner: String;
  published
    Id: Integer;
end;
var account: TAccount;
account.Balance := 10;
account.Owner := 'ann';
account.Id := 1;
PrintLn('account: ' + account.Owner + ' ' + FloatToStr(account.Balance) + ' ' + IntToStr(account.Id));

// Arrays of records and records of arrays.
type TPath = array [1..3] of TPoint;
var path: TPath;
var k: Integer;
for k := 1 to 3 do begin
  path[k].X := k;
  path[k].Y := k * k;
end;
var last: TPoint;
last := path[3];
PrintLn('path[3] = ' + IntToStr(last.X) + ', ' + IntToStr(last.Y));

// A record type can name itself through a dynamic array field.
type TNode = record
  Value: Integer;
  Children: array of TNode;
end;
var node: TNode;
node.Value := 5;
PrintLn('node value: ' + IntToStr(node.Value));
