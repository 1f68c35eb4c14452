unit LoopFinalUnit;
interface
implementation
initialization
  PrintLn('unit ready');
finalization
  PrintLn('final starts');
  while True do ;
end.
