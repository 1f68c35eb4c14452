// Built-in include items expand to string literals.
PrintLn('line ' + {$I %LINE%});
PrintLn('file ' + {$I %FILE%});
PrintLn('function ' + {$I %FUNCTION%});
{$I 'inc/items.inc'}
// Date and time change; their form does not (yyyy-mm-dd, hh:nn:ss).
var d := {$I %DATE%};
var t := {$include %time%};
PrintLn('date: dashes at 5 and 8: ' + d[5] + d[8] + ', digits elsewhere: ' + BoolToStr(StrToIntDef(d[1] + d[2] + d[3] + d[4] + d[6] + d[7] + d[9] + d[10], -1) >= 0));
PrintLn('time: colons at 3 and 6: ' + t[3] + t[6]);
