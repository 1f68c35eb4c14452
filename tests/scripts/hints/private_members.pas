// Private fields and methods that nothing references are reported once the
// compile ends; used ones, public ones and overrides are not.
type TCounter = class
  private
    FCount: Integer;
    FSpare: Integer;
    procedure Step;
    procedure Unused;
  public
    Label: String;
    procedure Run;
end;

procedure TCounter.Step;
begin
  FCount := FCount + 1;
end;

procedure TCounter.Unused;
begin
end;

procedure TCounter.Run;
begin
  Step;
  Step;
  PrintLn(FCount);
end;

TCounter.Create.Run;
