// The checks of class declarations and method directives, each with its
// message; reading goes on after every one of them.
type TSealed = class sealed
end;
type TFromSealed = class(TSealed)
  procedure Still;
end;
type TFwd = class;
type TFwd = class;
type TBase = class
  FValue: Integer;
  procedure Plain;
  procedure Virt; virtual;
  procedure Last; virtual;
  function Calc(a: Integer): Integer; virtual;
  class procedure Shared; virtual;
end;
type TChild = class(TBase)
  FValue: String;
  procedure Plain; override;
  procedure Missing; override;
  procedure Virt;
  procedure Last; override; final;
  function Calc(b: Integer): Integer; override;
  procedure Shared; override;
  procedure NotAbstract; abstract;
  constructor Make; default;
  procedure Other; default;
  procedure Again;
  procedure Again;
  procedure Reint; reintroduce;
  procedure Final2; final;
end;
type TGrand = class(TChild)
  procedure Last; override;
end;
type TOther = class(TBase)
  function Virt: Integer; override;
  function Calc(a: Integer): String; override;
  procedure Plain(x: Integer);
  private procedure Hidden; virtual;
end;
type TNotInterface = class(TBase, TChild)
end;
type IThing = interface
  procedure DoIt;
end;
type TThing = class(TObject, IThing)
end;
type TProps = class
  FA: Integer;
  property NoAccess: Integer;
  property BadType: String read FA;
  property FA: Integer read FA;
end;
procedure TFromSealed.Still; begin end;
procedure TBase.Plain; begin end;
procedure TBase.Virt; begin end;
procedure TBase.Last; begin end;
function TBase.Calc(a: Integer): Integer; begin Result := a; end;
class procedure TBase.Shared; begin end;
procedure TChild.Plain; begin end;
procedure TChild.Missing; begin end;
procedure TChild.Virt; begin end;
procedure TChild.Last; begin end;
function TChild.Calc(b: Integer): Integer; begin Result := b; end;
procedure TChild.Shared; begin end;
constructor TChild.Make; begin end;
procedure TChild.Other; begin end;
procedure TChild.Reint; begin end;
procedure TChild.Final2; begin end;
procedure TGrand.Last; begin end;
function TOther.Virt: Integer; begin end;
function TOther.Calc(a: Integer): String; begin end;
procedure TOther.Plain(x: Integer); begin end;
procedure TOther.Hidden; begin end;
procedure TBase.Nope; begin PrintLn('still compiled'); end;
procedure TBase.Shared; begin end;
