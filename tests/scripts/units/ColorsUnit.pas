unit ColorsUnit;
// Used by ShapesUnit.pas.
interface
const Red = 10;
implementation
initialization
  PrintLn('ColorsUnit initialization');
finalization
  PrintLn('ColorsUnit finalization');
end.
