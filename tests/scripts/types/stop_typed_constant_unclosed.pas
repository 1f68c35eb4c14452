// An array constant in parentheses needs its closing parenthesis.
const A: array [0..1] of Integer = (1, 2;
