// A second ELSE in one conditional stops.
{$DEFINE A}
{$IFDEF A}
  PrintLn('first');
{$ELSE}
  PrintLn('second');
{$ELSE}
  PrintLn('third');
{$ENDIF}
