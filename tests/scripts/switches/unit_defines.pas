// Symbols of the runner (-D) and of the script are the main script's; a
// unit read from source starts with none (see unit_defines.args).
{$DEFINE FROM_SCRIPT}
uses SwUnit;
{$IFDEF FROM_CLI} PrintLn('main script: FROM_CLI defined'); {$ENDIF}
PrintLn('unit: ' + UnitSaw);
{$IFNDEF FROM_UNIT} PrintLn('main script: FROM_UNIT not defined'); {$ENDIF}
