// Faults inside statements that let reading go on.
var i: Integer;
if 1 then ;
while 'x' do break;
repeat break until 2;
for i := 1 to 'b' do ;
for i := 1 to 10 step 0 do ;
for i := 1 to 10 step -2 do ;
for i := 1 to 10 step 'x' do ;
raise 5;
try
except
  on E: Integer do ;
end;
case PrintLn(1) of
end;
