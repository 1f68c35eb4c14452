// A type name needs its range type to be ordinal.
type TByText = array [String] of Integer;
