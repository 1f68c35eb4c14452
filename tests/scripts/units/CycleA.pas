unit CycleA;
// Used by stop_circular_units.pas; uses CycleB, which uses this unit.
interface
uses CycleB;
implementation
end.
