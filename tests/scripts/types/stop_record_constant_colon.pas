// A field name must be followed by a colon.
type TItem = record Name: String; end;
const Item: TItem = (Name = 'a');
