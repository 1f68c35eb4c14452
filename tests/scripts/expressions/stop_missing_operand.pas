// An operator with nothing after it.
var r := 1 + ;
