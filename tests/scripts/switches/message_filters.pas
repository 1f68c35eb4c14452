// HINTS and WARNINGS switch the filters; the script still runs.
{$HINT 'shown'}
{$HINTS OFF}
{$HINT 'hidden'}
{$HINTS ON}
{$HINT 'shown again'}
{$WARNINGS OFF}
{$WARNING 'hidden'}
{$WARNINGS ON}
{$WARNING 'shown'}
{$HINTS MAYBE}
{$WARNINGS}
PrintLn('never runs: ON/OFF expected is an error');
