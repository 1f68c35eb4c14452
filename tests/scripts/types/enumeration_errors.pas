// Faults of enumerations that let reading go on.
type TRepeated = (rpOne, rpTwo, rpOne);
var v := 2;
// A classic element must not hide a name of its scope.
var taken := 1;
type TClash = (clOne, taken);
type TNotConstant = (ncOne = v, ncTwo);
type TNotInteger = (niOne = 'one', niTwo = 1.5);
// Flags take no values of their own and still count 1, 2, 4 ...: the
// index error names the value of Underline.
type TStyle = flags (Bold, Italic = 5, Underline);
var slots: array [0..3] of Integer;
slots[Integer(TStyle.Underline)] := 0;
// Scoped elements are reached through their type; an unknown member is
// reported.
type TScoped = enum (First, Second);
var t: TScoped := TScoped.Third;
var s: TScoped := First;
