// Two units that use each other.
uses CycleA;
PrintLn(1);
