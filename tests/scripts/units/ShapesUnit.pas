unit ShapesUnit;
// Used by uses_units.pas; it uses ColorsUnit in turn.
interface
uses ColorsUnit;
const Sides = 4;
var Made: Integer;
implementation
var Hidden := 'implementation only';
initialization
  Made := Red + 1;
  PrintLn('ShapesUnit initialization');
finalization
  PrintLn('ShapesUnit finalization');
end.
