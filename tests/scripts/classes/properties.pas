// Properties read and write fields or methods; indexed properties pass
// their index to the accessors, array properties their arguments, and a
// default array property is reached by indexing the object.
type TGrid = class
  private
    FCells: array of Integer;
    FWidth: Integer;
    FTitle: String;
    function GetCell(x, y: Integer): Integer;
    procedure SetCell(x, y: Integer; value: Integer);
    function GetSide(index: Integer): Integer;
    procedure SetSide(index: Integer; value: Integer);
    function GetCount: Integer;
  public
    constructor Create(w, h: Integer);
    property Title: String read FTitle write FTitle;
    property Width: Integer read FWidth;
    property Count: Integer read GetCount;
    property Cells[x, y: Integer]: Integer read GetCell write SetCell; default;
    property Left: Integer index 0 read GetSide write SetSide;
    property Right: Integer index 1 read GetSide write SetSide;
    class var Made: Integer;
    class const Kind = 'grid';
end;

constructor TGrid.Create(w, h: Integer);
begin
  FWidth := w;
  FCells.SetLength(w * h);
  Made := Made + 1;
end;

function TGrid.GetCell(x, y: Integer): Integer;
begin
  Result := FCells[y * FWidth + x];
end;

procedure TGrid.SetCell(x, y: Integer; value: Integer);
begin
  FCells[y * FWidth + x] := value;
end;

function TGrid.GetSide(index: Integer): Integer;
begin
  Result := FCells[index];
end;

procedure TGrid.SetSide(index: Integer; value: Integer);
begin
  FCells[index] := value * 100;
end;

function TGrid.GetCount: Integer;
begin
  Result := FCells.Length;
end;

var g := TGrid.Create(3, 2);
g.Title := 'board';
PrintLn(g.Title + ' ' + IntToStr(g.Width) + 'x' + IntToStr(g.Count div g.Width));
g.Cells[1, 1] := 5;
g[2, 0] := 7;
PrintLn(g.Cells[1, 1] + g[2, 0]);
g.Left := 1;
g.Right := 2;
PrintLn(IntToStr(g.Left) + ' ' + IntToStr(g.Right) + ' ' + IntToStr(g[0, 0]));
TGrid.Create(1, 1);
PrintLn(TGrid.Made);
PrintLn(g.Made);
PrintLn(TGrid.Kind + ' ' + g.Kind);

// Fields and class variables start with their declared values, inherited
// fields included.
type TDefaults = class
  FCount: Integer = 5;
  FName: String = 'anon';
  class var Total: Integer := 100;
  class const Limit: Integer = 7;
end;
var a := TDefaults.Create;
PrintLn(a.FCount);
PrintLn(a.FName);
PrintLn(TDefaults.Total);
PrintLn(TDefaults.Limit);
type TMore = class(TDefaults)
  FExtra: Float = 1.5;
end;
var b := TMore.Create;
PrintLn(b.FCount + b.FExtra);
