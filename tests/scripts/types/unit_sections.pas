// Type sections of a unit's interface, several declarations after one type.
uses GeometryTypes;
var v: TVector;
v.X := 1.5;
v.Measure := guFoot;
PrintLn('vector: ' + FloatToStr(v.X) + ' ' + IntToStr(Integer(v.Measure)));
var triangle: GeometryTypes.TPolygon;
triangle[2] := v;
PrintLn('triangle[2].X = ' + FloatToStr(triangle[2].X));
