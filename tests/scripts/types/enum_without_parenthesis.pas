// enum and flags need their elements in parentheses.
type TLevel = enum Low, High;
