unit PlainUnit;
// Used by plain_unit.pas: a unit without interface is read like a script,
// and its statements run before the main block.
var Ready := True;
PrintLn('PlainUnit statements');
