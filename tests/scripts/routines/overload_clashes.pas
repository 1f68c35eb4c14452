// Overloads that clash and overloads that do not, across the kinds of
// parameter types: each clash is an error at its "overload" directive.
type TColor = (Red, Green);
type TAlias = Integer;
type TArr = array [0..2] of Integer;
type TArr2 = array [0..2] of Integer;
type TDyn = array of Integer;
type TDyn2 = array of Integer;
type TRec2 = record x: Integer; end;
type TRec = record x: Integer; end;

procedure A(x: Integer); overload; begin end;
procedure A(x: TAlias); overload; begin end;
procedure A(x: TColor); overload; begin end;
procedure A(x: Float); overload; begin end;

procedure B(x: TArr); overload; begin end;
procedure B(x: TArr2); overload; begin end;
procedure B(x: array of Integer); overload; begin end;
procedure B(x: array [1..3] of Integer); overload; begin end;

procedure C(x: TDyn); overload; begin end;
procedure C(x: TDyn2); overload; begin end;
procedure C(x: array of String); overload; begin end;

procedure D(x: TRec); overload; begin end;
procedure D(x: TRec2); overload; begin end;
procedure D(x: TRec); overload; begin end;

procedure E; overload; begin end;
procedure E(x: Integer = 1); overload; begin end;
procedure E(s: String = ''); overload; begin end;
procedure E(x: Integer; y: Integer); overload; begin end;

procedure F(x: Integer; y: String); overload; begin end;
procedure F(x: Integer; y: Integer = 0); overload; begin end;
procedure F(x: Integer); overload; begin end;
procedure F(x: String); overload; begin end;

procedure G(x: array of Integer); overload; begin end;
procedure G(x: array of Integer); overload; begin end;
procedure G(x: array [0..1] of Float); overload; begin end;

PrintLn('not run');
