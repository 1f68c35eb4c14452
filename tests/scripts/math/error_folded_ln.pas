// A pure routine with constant arguments runs while compiling; its failure
// is a compile error and the script does not run.
PrintLn('not run');
PrintLn(1 + Ln(0));
