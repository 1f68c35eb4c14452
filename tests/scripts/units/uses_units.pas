// Units found beside the script: initializations run before the main
// block in unit order, finalizations after it in reverse order.
uses ShapesUnit;
PrintLn('main block');
PrintLn(Sides);
PrintLn(Made);
PrintLn(ShapesUnit.Sides * 2);
var Sides := 'a script name hides the unit''s';
PrintLn(Sides);
PrintLn(ShapesUnit.Sides);
