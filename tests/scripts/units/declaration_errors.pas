// Faults of declarations that let reading go on.
var x := 1;
var x := 2;
const Length = 3;
var inc: Integer;
const NotConstant = x + 1;
const Wrong: Integer = 'text';
var nothing := nil;
resourcestring NotText = 5;
resourcestring NotFixed = 'a' + IntToStr(x);
var unknownType: NoSuchType;
var notAType: x;
