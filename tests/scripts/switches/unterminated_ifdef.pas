// A skipped branch that never ends stops at the last directive seen.
{$IFDEF NEVER}
  {$IFDEF B} {$ENDIF}
PrintLn('never runs');
