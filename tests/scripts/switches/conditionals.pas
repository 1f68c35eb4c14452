// Conditional symbols and conditional compilation, nested.
{$DEFINE ALPHA}
{$IFDEF ALPHA} PrintLn('ifdef defined: taken'); {$ELSE} PrintLn('wrong'); {$ENDIF}
{$IFDEF BETA} PrintLn('wrong'); {$ELSE} PrintLn('ifdef undefined: else taken'); {$ENDIF}
{$IFNDEF BETA} PrintLn('ifndef undefined: taken'); {$ENDIF}
{$define Beta}
{$IFDEF BETA} PrintLn('symbols ignore case'); {$ENDIF}
{$UNDEF beta}
{$IFNDEF BETA} PrintLn('undef removes it'); {$ENDIF}
{$UNDEF NEVER_DEFINED}

// A false branch skips its inner conditionals whole, ELSE included.
{$IFDEF BETA}
  {$IFDEF ALPHA} PrintLn('wrong'); {$ELSE} PrintLn('wrong'); {$ENDIF}
  PrintLn('wrong');
{$ELSE}
  {$IFDEF ALPHA}
    {$IFNDEF BETA} PrintLn('nested three deep'); {$ENDIF}
  {$ELSE}
    PrintLn('wrong');
  {$ENDIF}
{$ENDIF}

// Skipped text is not read as Pascal, and its switches are not acted on.
{$IFDEF BETA}
  this ) is [ not Pascal
  {$DEFINE GAMMA} {$FATAL 'not acted on'} {$I 'no such file.inc'}
{$ENDIF}
{$IFNDEF GAMMA} PrintLn('skipped switches do nothing'); {$ENDIF}

// IF takes a constant Boolean expression.
const Level = 3;
{$IF Level > 2} PrintLn('if: constant comparison'); {$ENDIF}
{$IF (Level = 3) and not False} PrintLn('if: Boolean operators'); {$ELSE} PrintLn('wrong'); {$ENDIF}
{$IF Level * 2 = 7} PrintLn('wrong'); {$ELSE} PrintLn('if: else taken'); {$ENDIF}

// A directive may stand inside an expression.
var n := 1 {$IFDEF ALPHA} + 10 {$ELSE} + 100 {$ENDIF} + 1000;
PrintLn(n);
