{ A small inventory report: records, a function, loops, strings and
  a few compiler switches. In a script every declaration has its own
  keyword. }
{$DEFINE VERBOSE}

type
  TItem = record
    Name: String;
    Price: Float;
    Count: Integer;
  end;

type
  TInventory = array of TItem;

const TaxRate = 0.19;
const MaxItems = 16;
const Mask = $FF;
const Flags = 0b1010;
const Greeting = 'Inventory of ''Shop No. 7''';
const Separator = #13#10;

var Items: TInventory;
var Total: Float;
var i, Rounded: Integer;

(* Adds one item to the inventory and returns its index. *)
function AddItem(const aName: String; aPrice: Float; aCount: Integer): Integer;
var
  item: TItem;
begin
  item.Name := aName;
  item.Price := aPrice;
  item.Count := aCount;
  Items.Add(item);
  Result := Items.High;
end;

/* The value of the whole stock, tax included. */
function StockValue: Float;
var
  k: Integer;
begin
  Result := 0;
  for k := 0 to Items.High do
    Result += Items[k].Price * Items[k].Count;
  Result := Result * (1 + TaxRate);
end;

procedure Report;
var
  k: Integer;
  line: String;
begin
  PrintLn(Greeting);
  for k := Low(Items) to High(Items) do begin
    line := Items[k].Name + ': ' + IntToStr(Items[k].Count) + ' x ' + FloatToStr(Items[k].Price);
    if Items[k].Count = 0 then
      line := line + ' (sold out)'
    else if Items[k].Count > 10 then
      line := line + ' (plenty)';
    PrintLn(line);
  end;
end;

begin
  AddItem('Hammer', 12.5, 3);
  AddItem('Nails (box)', 4.25, 120);
  AddItem("Screwdriver ""Pro""", 9.99, 0);
  AddItem('Tape', 1.5e1, 7);

  {$IFDEF VERBOSE}
  Report;
  {$ENDIF}

  Total := StockValue;
  Rounded := Round(Total) and Mask;
  i := 0;
  while i < MaxItems do begin
    Inc(i, 2);
    if (i mod 4 = 0) and (i <> 8) then
      continue;
  end;

  repeat
    Dec(i);
  until i <= 0;

  case Flags shr 1 of
    0..2: PrintLn('few');
    5: PrintLn('five');
  else
    PrintLn('other');
  end;

  PrintLn(#'
    Total value: ' + FloatToStr(Total) + Separator + 'Rounded: ' + IntToStr(Rounded));  // done
end.
