// An implementation that does not match its forward declaration. The
// parameters are numbered from 0.
procedure KindP; forward;
function KindP: Integer;
begin
end;

function ResultF: Integer; forward;
function ResultF: String;
begin
end;

procedure CountP(a: Integer; b: String); forward;
procedure CountP(a: Integer);
begin
end;

procedure NameP(a: Integer; b: String); forward;
procedure NameP(a: Integer; c: String);
begin
end;

procedure ModesP(var a: Integer; b: String; const c: Float; d: Integer); forward;
procedure ModesP(a: Integer; var b: String; c: Float; const d: Integer);
begin
end;

procedure TypeP(a: Integer); forward;
procedure TypeP(a: String);
begin
end;

procedure Twice; forward;
procedure Twice;
begin
end;
procedure Twice;
begin
end;

procedure Never(x: Integer); forward;
