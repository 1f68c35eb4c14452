// Assigned, Defined, Declared and ConditionalDefined, read at run time
// (the runner defines FEATURE).
var o: TObject;
var c: TClass;
var v: Variant;
PrintLn('Assigned(nil object) = ' + BoolToStr(Assigned(o)));
PrintLn('Assigned(nil class) = ' + BoolToStr(Assigned(c)));
PrintLn('Defined(unassigned Variant) = ' + BoolToStr(Defined(v)));
v := 0;
PrintLn('Defined(Variant 0) = ' + BoolToStr(Defined(v)));
PrintLn('Defined(1) = ' + BoolToStr(Defined(1)));
PrintLn('Declared(''PrintLn'') = ' + BoolToStr(Declared('PrintLn')));
PrintLn('Declared(''printLN'') = ' + BoolToStr(Declared('printLN')));
PrintLn('Declared(''Default.PrintLn'') = ' + BoolToStr(Declared('Default.PrintLn')));
PrintLn('Declared(''Default.Nothing'') = ' + BoolToStr(Declared('Default.Nothing')));
PrintLn('Declared(''o'') = ' + BoolToStr(Declared('o')));
PrintLn('Declared(''Nothing'') = ' + BoolToStr(Declared('Nothing')));
PrintLn('Declared('''') = ' + BoolToStr(Declared('')));
var name := 'Integer';
PrintLn('Declared(name) = ' + BoolToStr(Declared(name)));
PrintLn('ConditionalDefined(''FEATURE'') = ' + BoolToStr(ConditionalDefined('FEATURE')));
PrintLn('ConditionalDefined(''feature'') = ' + BoolToStr(ConditionalDefined('feature')));
PrintLn('ConditionalDefined(''OTHER'') = ' + BoolToStr(ConditionalDefined('OTHER')));
