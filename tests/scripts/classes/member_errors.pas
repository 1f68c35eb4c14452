// Faults in the use of classes and objects that compilation reports and
// reads on after.
type TAbstract = class
  procedure Run; virtual; abstract;
  class procedure Info;
end;
type TBox = class
  private
    FSecret: Integer;
  public
    FShown: Integer;
    property Secret: Integer read FSecret;
    class procedure Make;
end;
type TStaticBox = class static
  class procedure Only;
end;
class procedure TAbstract.Info; begin end;
class procedure TBox.Make;
begin
  FShown := 1;
end;
class procedure TStaticBox.Only; begin end;

var b := TBox.Create;
PrintLn(b.FSecret);
TAbstract.Create;
TAbstract.Info;
TStaticBox.Create;
raise 'text';
var i: Integer;
if i is TBox then ;
var wrong: TStaticBox := new TBox;
b.Secret := 2;
