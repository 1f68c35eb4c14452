// The control variable must be a variable.
const c = 1;
for c := 1 to 2 do ;
