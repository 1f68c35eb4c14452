// Overloads that cannot be told apart, and overloads without the directive.
procedure Same(a: Integer); overload;
begin
end;
procedure Same(b: Integer); overload;
begin
end;

// A default value makes the one-parameter call ambiguous.
function Opt(a: Integer): Integer; overload;
begin
end;
function Opt(a: Integer; b: Integer = 0): Integer; overload;
begin
end;

procedure Marked(a: Integer); overload;
begin
end;
procedure Marked(a: String);
begin
end;

// Two bodies for one signature.
procedure Body(a: Integer); overload;
begin
end;
procedure Body(a: Integer); overload;
begin
end;

// Calls no overload takes.
procedure Pick(a: Integer; b: Float); overload;
begin
end;
procedure Pick(a: Float; b: Integer); overload;
begin
end;
Pick(1, 2);
Pick('x', 2);
