unit LoopInitUnit;
interface
implementation
initialization
  PrintLn('init starts');
  while True do ;
end.
