// Conversion failures can be caught by the script.
var bad: String := 'nope';
try PrintLn(StrToInt(bad)); except PrintLn('StrToInt raised'); end;
try PrintLn(StrToInt(StrBefore('9223372036854775808' + bad, bad))); except PrintLn('StrToInt of an overflow raised'); end;
try PrintLn(HexToInt(bad)); except PrintLn('HexToInt raised'); end;
try PrintLn(StrToFloat(bad)); except PrintLn('StrToFloat raised'); end;
try PrintLn(Chr(StrToIntDef(bad, -2))); except PrintLn('Chr raised'); end;
PrintLn('done');
