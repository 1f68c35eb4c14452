// A name under a unit must be declared in that unit.
PrintLn(Default.Missing);
