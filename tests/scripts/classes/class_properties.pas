// Class properties: read and written through class variables, class
// constants and class methods, reached through the class name, a subclass,
// a class reference, an instance and bare inside methods.
type TCounter = class
  private
    class var FCount: Integer;
    class function GetDouble: Integer;
    class procedure SetDouble(v: Integer);
    class function GetSlot(i: Integer): String;
  public
    class const Base = 'counter';
    class property Count: Integer read FCount write FCount;
    class property Double: Integer read GetDouble write SetDouble;
    class property Name: String read Base;
    class property Slot[i: Integer]: String read GetSlot;
    class procedure Bump;
    procedure Show;
end;

type TSub = class(TCounter) end;
type TCounterClass = class of TCounter;

class function TCounter.GetDouble: Integer;
begin
  Result := FCount * 2;
end;

class procedure TCounter.SetDouble(v: Integer);
begin
  FCount := v div 2;
end;

class function TCounter.GetSlot(i: Integer): String;
begin
  Result := Base + IntToStr(i + Count);
end;

class procedure TCounter.Bump;
begin
  Count := Count + 1;
  Double := Double + 2;
end;

procedure TCounter.Show;
begin
  PrintLn(Name + ' ' + IntToStr(Count) + ' ' + IntToStr(Double));
end;

type TTally = record
  Tag: Integer;
  class var Hits: Integer;
  class function Twice: Integer;
  class property Total: Integer read Hits write Hits;
  class property Doubled: Integer read Twice;
end;

class function TTally.Twice: Integer;
begin
  Result := Hits * 2;
end;

TCounter.Count := 5;
PrintLn(TCounter.Count);
PrintLn(TCounter.Double);
TCounter.Double := 40;
PrintLn(TCounter.Count);
TCounter.Bump;
PrintLn(TCounter.Count);
PrintLn(TSub.Count);
TSub.Count := 7;
PrintLn(TCounter.Count);
PrintLn(TCounter.Slot[3]);
PrintLn(TCounter.Name);

var r: TCounterClass := TSub;
PrintLn(r.Double);
r.Double := 10;
PrintLn(r.Count);

var c := TCounter.Create;
PrintLn(c.Count);
c.Count := 3;
PrintLn(c.Double);
c.Double := 100;
c.Show;
c.Free;

TTally.Total := 4;
PrintLn(TTally.Doubled);
var t: TTally;
PrintLn(t.Total);

// A class property with an index value passes it to its class accessors.
type TUnits = class
  class function GetScale(i: Integer): Integer;
  class procedure SetScale(i: Integer; v: Integer);
  class var Last: Integer;
  class property Kilo: Integer index 1000 read GetScale write SetScale;
  class property Mega: Integer index 1000000 read GetScale;
end;
class function TUnits.GetScale(i: Integer): Integer; begin Result := i + Last; end;
class procedure TUnits.SetScale(i: Integer; v: Integer); begin Last := v - i; end;
PrintLn(TUnits.Kilo);
TUnits.Kilo := 1005;
PrintLn(TUnits.Mega);
var u: TUnits := TUnits.Create;
PrintLn(u.Kilo);
