// FATAL ends the compilation at once.
{$HINT 'before'}
{$FATAL 'a fatal error from the script'}
{$HINT 'never reported'}
