// The names of the special functions cannot be declared.
var Inc: Integer;
var length := 1;
const SIZEOF = 2;
var ConditionalDefined, ok: Boolean;
