// With the symbol dictionary kept, the hints on unused variables also stand
// in the units a script uses, at the unit's lines.
uses HintedUnit;

PrintLn(Twice(4));
