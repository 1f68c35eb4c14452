// Variant conversion failures can be caught by the script.
var v: Variant := 'x';
try PrintLn(VarAsType(v, varInteger)); except PrintLn('VarAsType(x, varInteger) raised'); end;
try PrintLn(VarAsType(v, varBoolean)); except PrintLn('VarAsType(x, varBoolean) raised'); end;
PrintLn(VarAsType(v, varString));
