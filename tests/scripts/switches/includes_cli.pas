// An include file found on a directory given with -I (see includes_cli.args).
{$I 'greet.inc'}
