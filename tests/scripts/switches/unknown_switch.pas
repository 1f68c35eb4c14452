// An unknown switch is one error; the rest of its brace is ignored.
{$NOSUCH 'parameters', are ( ignored}
{$IFDEF NEVER} {$INSKIPPED} {$ENDIF}
PrintLn('never runs');
