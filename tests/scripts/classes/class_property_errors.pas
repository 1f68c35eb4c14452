// A class property needs accessors that work without an object; the
// faults are reported and the class is read on.
type TGauge = class
  private
    FLevel: Integer;
    class var FMax: Integer;
    function GetLevel: Integer;
    procedure SetLevel(v: Integer);
  public
    class property Level: Integer read FLevel write FLevel;
    class property Reading: Integer read GetLevel write SetLevel;
    class property Max: Integer read FMax write FMax;
    class property Broken: Integer;
end;

function TGauge.GetLevel: Integer;
begin
  Result := FLevel;
end;

procedure TGauge.SetLevel(v: Integer);
begin
  FLevel := v;
end;

type TOdd = class
  class constructor Make;
end;
