// A small program in the usual shape: a class hierarchy with virtual
// methods and properties, an interface, a helper, a user exception raised
// a few calls deep and caught by its class, and objects freed in finally
// parts.
type EStock = class(Exception)
  FItem: String;
  constructor Create(const AItem, AMsg: String);
  property Item: String read FItem;
end;

constructor EStock.Create(const AItem, AMsg: String);
begin
  inherited Create(AMsg);
  FItem := AItem;
end;

type IPriced = interface
  function Price: Float;
end;

type TItem = class(TObject, IPriced)
  private
    FName: String;
    FQty: Integer;
    procedure SetQty(v: Integer);
  public
    constructor Create(const AName: String; AQty: Integer);
    destructor Destroy; override;
    function Price: Float; virtual;
    function Describe: String; virtual;
    property Name: String read FName;
    property Qty: Integer read FQty write SetQty;
end;

type TBook = class(TItem)
  private
    FPages: Integer;
  public
    constructor Create(const AName: String; AQty, APages: Integer);
    function Price: Float; override;
    function Describe: String; override;
end;

type TEBook = class(TBook)
  function Price: Float; override;
end;

type TMoneyHelper = record helper for Float
  function Money: String;
end;

function TMoneyHelper.Money: String;
begin
  Result := Format('%.2f', [Self]);
end;

constructor TItem.Create(const AName: String; AQty: Integer);
begin
  FName := AName;
  FQty := AQty;
end;

destructor TItem.Destroy;
begin
  PrintLn('freed ' + FName);
  inherited;
end;

procedure TItem.SetQty(v: Integer);
begin
  if v < 0 then raise EStock.Create(FName, 'negative stock');
  FQty := v;
end;

function TItem.Price: Float;
begin
  Result := 1.5;
end;

function TItem.Describe: String;
begin
  Result := FName + ' x' + IntToStr(FQty) + ' at ' + Price.Money;
end;

constructor TBook.Create(const AName: String; AQty, APages: Integer);
begin
  inherited Create(AName, AQty);
  FPages := APages;
end;

function TBook.Price: Float;
begin
  Result := FPages * 0.05;
end;

function TBook.Describe: String;
begin
  Result := 'book ' + inherited Describe;
end;

function TEBook.Price: Float;
begin
  Result := inherited Price / 2;
end;

function Total(const items: array of TItem): Float;
var i: Integer;
var p: IPriced;
begin
  Result := 0;
  for i := 0 to High(items) do begin
    p := items[i];
    Result := Result + p.Price * items[i].Qty;
  end;
end;

procedure Take(item: TItem; n: Integer);
begin
  item.Qty := item.Qty - n;
end;

procedure Order(item: TItem; n: Integer);
begin
  Take(item, n);
end;

procedure Process(item: TItem; n: Integer);
begin
  Order(item, n);
  PrintLn('ordered ' + IntToStr(n) + ' ' + item.Name);
end;

var pen := TItem.Create('pen', 10);
var novel := TBook.Create('novel', 3, 300);
var manual := TEBook.Create('manual', 5, 120);
try
  PrintLn(pen.Describe);
  PrintLn(novel.Describe);
  PrintLn(manual.Describe);
  PrintLn('total ' + Total([pen, novel, manual]).Money);
  Process(novel, 2);
  try
    Process(novel, 2);
  except
    on E: EStock do PrintLn('stock error on ' + E.Item + ': ' + E.Message);
    on E: Exception do PrintLn('other error: ' + E.Message);
  end;
  PrintLn('left ' + IntToStr(novel.Qty));
  PrintLn('total ' + Total([pen, novel, manual]).Money);
finally
  manual.Free;
  novel.Free;
  pen.Free;
end;
