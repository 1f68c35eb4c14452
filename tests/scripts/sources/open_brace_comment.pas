// A comment still open at the end of the script is an error where it opens.
PrintLn('not run');
{ never closed
PrintLn('swallowed');
