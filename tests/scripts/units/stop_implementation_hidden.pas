// Names of a unit's implementation are not seen by its users.
uses ShapesUnit;
PrintLn(Hidden);
