// FATAL without its text still stops.
{$FATAL}
{$HINT 'never reported'}
