// while needs do.
while False PrintLn(1);
