// A unit without sections.
uses PlainUnit;
PrintLn(Ready);
