// A conditional left open at the end of the file is reported at its
// directive.
{$IF True}
PrintLn('never runs');
