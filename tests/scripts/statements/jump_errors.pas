// Jumps where they cannot go; each is reported and reading goes on.
break;
continue;
while True do
  try
  finally
    break;
  end;
var i: Integer;
for i := 1 to 2 do
  try
  finally
    continue;
  end;
try
finally
  exit;
end;
try
finally
  for i := 1 to 2 do break;                  // a loop inside the finally part may break
end;
