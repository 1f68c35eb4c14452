// Case labels of another type than the value are errors of the ordinary
// class, as are ranges whose bounds do not compare.
var i: Integer;
case i of
  'a': PrintLn(1);
  1..'z': PrintLn(2);
  2.5: PrintLn(3);
end;
var s := 'x';
case s of
  'a'..'c': PrintLn(4);
  True: PrintLn(5);
end;
