// One call site meeting several classes, objects that go away while their
// method runs, exceptions leaving methods, interface calls through locals
// and recursion through a virtual method.
type TCounter = class
  FName: String;
  FStep: Integer;
  constructor Create(const AName: String; AStep: Integer);
  destructor Destroy; override;
  function Next(n: Integer): Integer; virtual;
  function Scaled(f: Float; const tag: String): String;
  function Depth(n: Integer): Integer; virtual;
  function Partner: TCounter; virtual;
  function Tagged: Variant;
end;
type TDouble = class(TCounter)
  function Next(n: Integer): Integer; override;
end;
type TTriple = class(TDouble)
  function Next(n: Integer): Integer; override;
end;
type TSame = class(TTriple)
end;
type IStep = interface
  function Next(n: Integer): Integer;
end;
type TStepper = class(TObject, IStep)
  function Next(n: Integer): Integer;
end;

var live: Integer;
var holder: TCounter;

constructor TCounter.Create(const AName: String; AStep: Integer);
begin
  FName := AName;
  FStep := AStep;
  live := live + 1;
end;

destructor TCounter.Destroy;
begin
  live := live - 1;
  PrintLn('destroy ' + FName);
  inherited;
end;

function TCounter.Next(n: Integer): Integer; begin Result := n + FStep; end;
function TDouble.Next(n: Integer): Integer; begin Result := 2 * n + FStep; end;
function TTriple.Next(n: Integer): Integer; begin Result := 3 * n + FStep; end;

function TCounter.Scaled(f: Float; const tag: String): String;
begin
  Result := tag + FloatToStr(f * FStep);
end;

// Every level is a fresh frame of the same site.
function TCounter.Depth(n: Integer): Integer;
begin
  if n = 0 then Result := FStep else Result := Depth(n - 1) + 1;
end;

function TStepper.Next(n: Integer): Integer; begin Result := n * 10; end;

// Results that are objects and variants, taken over from the frame.
var partners: array [0..1] of TCounter;
function TCounter.Partner: TCounter; begin Result := partners[FStep mod 2]; end;
function TCounter.Tagged: Variant;
begin
  if FStep > 2 then Result := FName else Result := FStep;
end;

// The object goes from its only variable while its method runs: Self
// keeps it until the method returns.
type TDropper = class(TCounter)
  function Next(n: Integer): Integer; override;
end;
function TDropper.Next(n: Integer): Integer;
begin
  holder := nil;
  PrintLn('dropped, still ' + FName);
  Result := n + FStep;
end;

type TFailing = class(TCounter)
  function Next(n: Integer): Integer; override;
end;
function TFailing.Next(n: Integer): Integer;
begin
  if n > 1 then raise Exception.Create('too big: ' + IntToStr(n));
  Result := n;
end;

var all: array [0..4] of TCounter;
var c: TCounter;
var i, k, total: Integer;
all[0] := TCounter.Create('one', 1);
all[1] := TDouble.Create('two', 2);
all[2] := TTriple.Create('three', 3);
all[3] := TSame.Create('same', 4);
all[4] := TCounter.Create('one again', 5);
total := 0;
for k := 1 to 3 do
  for i := 0 to 4 do begin
    c := all[i];
    total := total + c.Next(k);
  end;
PrintLn('total ' + IntToStr(total));
PrintLn(all[2].Scaled(1.5, 'scaled '));
c := all[3];
PrintLn('depth ' + IntToStr(c.Depth(50)));
partners[0] := all[1];
partners[1] := all[2];
for i := 0 to 4 do begin
  c := all[i];
  PrintLn(c.Partner.Partner.FName + ' ' + VarToStr(c.Tagged));
end;
partners[0] := nil;
partners[1] := nil;

procedure ThroughLocal;
var s: IStep;
var j, sum: Integer;
begin
  s := TStepper.Create;
  sum := 0;
  for j := 1 to 4 do sum := sum + s.Next(j);
  PrintLn('interface ' + IntToStr(sum));
end;
ThroughLocal;

holder := TDropper.Create('dropper', 7);
PrintLn('dropper gave ' + IntToStr(holder.Next(1)));
PrintLn('live after drop ' + IntToStr(live));

c := TFailing.Create('failing', 0);
for i := 1 to 3 do
  try
    PrintLn('failing gave ' + IntToStr(c.Next(i)));
  except
    on E: Exception do PrintLn('caught ' + E.Message);
  end;
c := nil;
for i := 0 to 4 do all[i] := nil;
PrintLn('live at end ' + IntToStr(live));
