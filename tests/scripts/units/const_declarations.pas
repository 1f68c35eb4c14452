// Constants: typed and untyped, folded expressions, arrays.
const A = 6;
const B = A * 7;
const Text = 'ab' + 'cd';
const Ratio: Float = 3;
const Flag = not False;
const List = [1, 2, 3];
PrintLn(B);
PrintLn(Text);
PrintLn(Ratio / 2);
PrintLn(Flag);
PrintLn(List[2]);
resourcestring Message = 'resource ' + 'string';
PrintLn(Message);
