// The deprecated and external directives. Calls of deprecated routines
// warn; an external routine no host implements fails when it is called.
function OldSum(a, b: Integer): Integer; deprecated;
begin
  Result := a + b;
end;
function OlderSum(a, b: Integer): Integer; deprecated 'use OldSum';
begin
  Result := a + b;
end;
PrintLn('deprecated still run: ' + IntToStr(OldSum(1, 2)) + ' ' + IntToStr(OlderSum(3, 4)));

procedure HostBeep; external;
procedure HostBoop(n: Integer); external 'boop'; forward;
PrintLn('declared without bodies');
HostBoop(3);
PrintLn('not reached');
