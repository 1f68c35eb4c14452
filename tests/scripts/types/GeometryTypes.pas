unit GeometryTypes;

interface

type
  TUnit = (guMetre, guFoot);
  TVector = record
    X, Y: Float;
    Measure: TUnit;
  end;
  TPolygon = array [0..2] of TVector;

const Origin = 0;

implementation

type
  THidden = Integer;

end.
