// Methods calling methods of their own Self: results, recursion, Self kept
// beyond the call, exceptions leaving inner calls, and a Self freed by an
// inner call.
type TNode = class
  FName: String;
  FDepth: Integer;
  constructor Create(const AName: String);
  destructor Destroy; override;
  function Twice(n: Integer): Integer; virtual;
  function Sum(n: Integer): Integer;
  function Count(n: Integer): Integer;
  function Me: TNode;
  function Label(const s: String): String; virtual;
  procedure Keep;
  procedure Fail(n: Integer);
  procedure Guarded(n: Integer);
  procedure FreeAndCall;
end;
type TLoud = class(TNode)
  function Twice(n: Integer): Integer; override;
  function Label(const s: String): String; override;
end;

var live: Integer;
var kept: TNode;

constructor TNode.Create(const AName: String);
begin
  FName := AName;
  live := live + 1;
end;

destructor TNode.Destroy;
begin
  live := live - 1;
  PrintLn('destroy ' + FName);
  inherited;
end;

function TNode.Twice(n: Integer): Integer; begin Result := 2 * n; end;
function TLoud.Twice(n: Integer): Integer; begin Result := 20 * n; end;

function TNode.Sum(n: Integer): Integer;
var i: Integer;
begin
  Result := 0;
  for i := 1 to n do Result := Result + Twice(i);
end;

function TNode.Count(n: Integer): Integer;
begin
  if n = 0 then Result := 0 else Result := 1 + Self.Count(n - 1);
end;

function TNode.Me: TNode; begin Result := Self; end;

function TNode.Label(const s: String): String; begin Result := s + FName; end;
function TLoud.Label(const s: String): String; begin Result := UpperCase(inherited Label(s)); end;

procedure TNode.Keep; begin kept := Me.Me; end;

procedure TNode.Fail(n: Integer);
begin
  if n = 0 then raise Exception.Create('failed in ' + FName);
  Fail(n - 1);
end;

procedure TNode.Guarded(n: Integer);
begin
  try
    Fail(n);
  except
    on E: Exception do PrintLn('inner caught: ' + E.Message);
  end;
  Fail(n);
end;

procedure TNode.FreeAndCall;
begin
  Free;
  PrintLn(Label('after free '));
end;

procedure Run(n: TNode);
begin
  PrintLn(n.FName + ' ' + IntToStr(n.Sum(4)) + ' ' + IntToStr(n.Count(100)) + ' ' + n.Me.Label('is '));
  try
    n.Guarded(3);
  except
    on E: Exception do PrintLn('outer caught: ' + E.Message);
  end;
end;

var a: TNode := TNode.Create('plain');
Run(a);
a := TLoud.Create('loud');
Run(a);
a.Keep;
a := nil;
PrintLn('kept ' + kept.FName + ', live ' + IntToStr(live));
kept := nil;
PrintLn('live ' + IntToStr(live));
a := TNode.Create('freed');
try
  a.FreeAndCall;
except
  on E: Exception do PrintLn('free caught: ' + E.Message);
end;
a := nil;
PrintLn('live at end ' + IntToStr(live));
