// Include files, found through the script's directory on the script paths.
var count := 0;
{$I 'inc/count.inc'}
{$INCLUDE 'inc/count.inc'}
PrintLn('plain includes read the file each time: ' + IntToStr(count));
{$INCLUDE_ONCE 'inc/count.inc'}
PrintLn('a file already read is not read once more: ' + IntToStr(count));
{$INCLUDE_ONCE 'inc/once.inc'}
{$INCLUDE_ONCE 'inc/once.inc'}
PrintLn('once-only: ' + IntToStr(count));
{$I 'inc/nested.inc'}
PrintLn('an include file includes others: ' + IntToStr(count));
PrintLn('included in an expression: ' + IntToStr(1 + {$I 'inc/expr.inc'}));
{$I 'inc/selfonce.inc'}
PrintLn('an include that includes itself once-only: ' + IntToStr(count));
