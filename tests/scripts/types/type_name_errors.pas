// Faults of type names that let reading go on.
type Integer = Float;
type TUnknown = Missing;
var value := 1;
type TNotAType = value;
var qualified: Default.Missing;
type TNotAClass = class of Integer;
type TUnknownClass = class of Nothing;
type TClassRef = class of Exception;
