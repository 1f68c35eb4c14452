// The element type follows OF.
type TRow = array [0..9] Integer;
