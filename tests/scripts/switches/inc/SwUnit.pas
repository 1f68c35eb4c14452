unit SwUnit;
interface
{$DEFINE FROM_UNIT}
{$IFDEF FROM_CLI}
const UnitSaw = 'FROM_CLI defined';
{$ELSE}
  {$IFDEF FROM_SCRIPT}
const UnitSaw = 'FROM_SCRIPT defined';
  {$ELSE}
const UnitSaw = 'no symbols of the main script';
  {$ENDIF}
{$ENDIF}
implementation
end.
