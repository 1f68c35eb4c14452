// A range needs its two dots.
type TRow = array [0 9] of Integer;
