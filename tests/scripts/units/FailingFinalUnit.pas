unit FailingFinalUnit;
interface
implementation
initialization
  PrintLn('unit ready');
finalization
  PrintLn('unit ending');
  PrintLn(EncodeTime(24, 0, 0, 0));
end.
