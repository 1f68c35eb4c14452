// The execution's generator: SetRandSeed fixes the sequence, RandSeed
// answers the state, a zero seed is replaced by the fixed non-zero state.
SetRandSeed(42);
Print('RandSeed after SetRandSeed(42) = '); PrintLn(RandSeed);
Print('Random 1 = '); PrintLn(Random);
Print('Random 2 = '); PrintLn(Random);
Print('RandSeed after two draws = '); PrintLn(RandSeed);
Print('RandomInt(1000) = '); PrintLn(RandomInt(1000));
Print('RandomInt(-1000) = '); PrintLn(RandomInt(-1000));
Print('RandomInt(0) = '); PrintLn(RandomInt(0));
Print('RandG(10, 2) = '); PrintLn(RandG(10, 2));
SetRandSeed(42);
Print('Random 1 again = '); PrintLn(Random);
SetRandSeed(0);
Print('RandSeed after SetRandSeed(0) = '); PrintLn(RandSeed);
Print('Random after SetRandSeed(0) = '); PrintLn(Random);
SetRandSeed(-1);
Print('RandSeed after SetRandSeed(-1) = '); PrintLn(RandSeed);
Randomize;
Print('Randomize leaves a non-zero state: '); PrintLn(RandSeed <> 0);
var i: Integer;
var inRange := True;
var sum: Float := 0;
for i := 1 to 10000 do begin
  var r := Random;
  if (r < 0) or (r >= 1) then inRange := False;
  sum := sum + r;
  var k := RandomInt(7);
  if (k < 0) or (k >= 7) then inRange := False;
end;
Print('10000 draws stay in range: '); PrintLn(inRange);
Print('their mean is near 0.5: '); PrintLn((sum / 10000 > 0.48) and (sum / 10000 < 0.52));
