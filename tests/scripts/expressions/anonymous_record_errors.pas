// An anonymous record needs fields, each with a type or a value.
var empty := record end;
var untyped := record X; end;
