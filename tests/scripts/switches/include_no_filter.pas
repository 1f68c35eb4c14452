// A filtered include needs the configured filter; the runner has none.
{$F 'inc/count.inc'}
