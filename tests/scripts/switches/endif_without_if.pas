// ENDIF without an open conditional stops.
PrintLn('never runs');
{$ENDIF}
PrintLn('never read');
