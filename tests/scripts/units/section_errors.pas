// Unit keywords out of place in a script are reported and reading goes
// on; the dot after a misplaced end is one token too many.
PrintLn(1);
implementation;
end;
PrintLn(2);
end.
