unit CycleB;
// Used by CycleA.pas.
interface
uses CycleA;
implementation
end.
