// The element count must match the declared bounds; elements are checked
// against the element type; a value must be constant.
const Short: array [0..2] of Integer = (1, 2);
const Long: array [1..2] of Integer = (1, 2, 3);
const Rows: array [0..1] of array [0..1] of Integer = ((1, 2), (3));
const Wrong: array [0..1] of Integer = (1, 'two');
var v := 3;
const Moving: array [0..1] of Integer = (1, v);
