// A constant alone is an empty statement followed by an unexpected token.
5;
