// The IF expression must be a constant Boolean; without one the branch is
// taken.
var v := 1;
{$IF 1} {$HINT 'taken after Boolean expected'} {$ENDIF}
{$IF v = 1} {$HINT 'taken after Constant expression expected'} {$ENDIF}
{$IFDEF} {$HINT 'taken after Name expected'} {$ENDIF}
{$DEFINE 'x'}
{$UNDEF}
