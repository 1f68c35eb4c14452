// Hints and warnings alone do not keep a script from running.
{$HINTS off}{$HINT 'hidden'}{$hints normal}
{$HINT 'shown'}
{$WARNINGS off}{$WARNING 'hidden'}{$warnings on}
{$WARNING 'shown'}
PrintLn('runs');
