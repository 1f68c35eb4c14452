// Several names cannot share one inferred value.
var a, b := 1;
