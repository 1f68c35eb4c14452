// for ... in over strings and arrays.
var c: String;
for c in 'abc' do PrintLn(c);
var code: Integer;
for code in 'abc' do PrintLn(code);
for c in '' do PrintLn('never');
var s := 'xy';
for c in s + 'z' do PrintLn(c);
var a := [10, 20, 30];
var e: Integer;
for e in a do PrintLn(e);
for e in [7, 8] do PrintLn(e);
var words := ['one', 'two'];
for c in words do PrintLn(c);
for e in a do begin
  if e = 20 then continue;
  PrintLn('seen ' + IntToStr(e));
end;
