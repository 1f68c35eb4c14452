unit StoreUnit;
// Used by across_units.pas: a class and an exception class declared in a
// unit, with methods implemented in its implementation part.
interface
type EStoreFull = class(Exception)
  Capacity: Integer;
end;
type TStore = class
  private
    FItems: array of String;
    FCapacity: Integer;
  public
    constructor Create(ACapacity: Integer);
    procedure Put(const item: String);
    function Count: Integer;
end;
procedure Fill(store: TStore; n: Integer);

implementation

constructor TStore.Create(ACapacity: Integer);
begin
  FCapacity := ACapacity;
end;

procedure TStore.Put(const item: String);
var e: EStoreFull;
begin
  if FItems.Length >= FCapacity then begin
    e := EStoreFull.Create('store is full');
    e.Capacity := FCapacity;
    raise e;
  end;
  FItems.Add(item);
end;

function TStore.Count: Integer;
begin
  Result := FItems.Length;
end;

procedure Fill(store: TStore; n: Integer);
var i: Integer;
begin
  for i := 1 to n do store.Put('item' + IntToStr(i));
end;

end.
