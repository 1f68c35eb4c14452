// A case label needs its colon.
case 1 of
  1 PrintLn(1);
end;
