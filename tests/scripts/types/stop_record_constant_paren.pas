// A record constant starts with a parenthesis.
type TItem = record Name: String; end;
const Item: TItem = 'a';
