// Two statements need a ";" between them, also inside a block.
var a: Integer;
var b: Integer;
begin a := 1 b := 2 end;
