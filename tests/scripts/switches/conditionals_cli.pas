// Symbols given to the runner with -D (see conditionals_cli.args).
{$IFDEF FROM_CLI} PrintLn('-D FROM_CLI seen'); {$ENDIF}
{$IFDEF SECOND} PrintLn('-DSECOND seen'); {$ENDIF}
{$IFNDEF NOT_GIVEN} PrintLn('others stay undefined'); {$ENDIF}
{$UNDEF FROM_CLI}
{$IFNDEF FROM_CLI} PrintLn('a given symbol can be undefined'); {$ENDIF}
