// Indexing a string: a variable's text is read with an Integer variable,
// a constant or any other index; characters of every range come back as
// one-unit strings, and an index outside 1..Length raises.
var s: String := 'a' + Chr(233) + Chr(8364) + Chr(128512) + 'z';
var i: Integer;
var t := '';
for i := 1 to Length(s) do t := t + IntToStr(Ord(s[i])) + ' ';
PrintLn('units: ' + t);
PrintLn('constant index: ' + s[1] + s[6] + ' ' + IntToStr(Length(s[2])));
i := 6;
var joined := 'xyz' + s;
PrintLn('expression index: ' + s[i - 5] + ' ' + joined[i - 3]);

// The same one-unit string whatever way it was read.
var c := s[1];
PrintLn('equal reads: ' + BoolToStr(c = 'a') + ' ' + BoolToStr(c = s[i - 5]) + ' ' + BoolToStr(s[3] = Chr(8364)));

// The text indexed is the variable's before an index that changes it.
function Change: Integer;
begin
  s := 'changed';
  Result := 2;
end;
s := 'before';
PrintLn('before the index: ' + s[Change] + ' then ' + s);

i := 0;
try PrintLn(s[i]); except PrintLn('index 0 raised'); end;
i := Length(s) + 1;
try PrintLn(s[i]); except PrintLn('index past the end raised'); end;
try PrintLn(s[9]); except PrintLn('constant past the end raised'); end;
