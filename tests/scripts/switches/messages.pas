// User hints, warnings and errors are compile messages at their directive;
// an error keeps the script from running.
{$HINT 'a hint from the script'}
{$WARNING 'a warning from the script'}
{$ERROR 'an error from the script'}
{$HINT}
{$WARNING 42}
{$HINT 'reading goes on after errors'}
PrintLn('never runs');
