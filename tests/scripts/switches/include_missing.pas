// A missing include file stops the compilation.
PrintLn('never runs');
{$I 'inc/no such file.inc'}
