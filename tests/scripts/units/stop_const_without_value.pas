// A constant needs "=" and a value.
const C: Integer;
