unit RoutineGaps;
// A unit for interface_gaps.pas: one interface routine is implemented, one
// is not, and one comes with a redundant forward.
interface

procedure Done;
procedure Missing(n: Integer);
procedure Redundant; forward;

implementation

procedure Done;
begin
  PrintLn('done');
end;

procedure Redundant;
begin
end;

end.
