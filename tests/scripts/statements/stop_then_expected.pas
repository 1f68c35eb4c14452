// if needs then.
if True PrintLn(1);
