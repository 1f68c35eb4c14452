// A constant needs a name.
const = 5;
