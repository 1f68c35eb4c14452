// Messages of record constants; reading goes on after each.
type TItem = record
  Name: String;
  Size: Integer;
end;
const Twice: TItem = (Name: 'a'; Name: 'b');
const Unknown: TItem = (Colour: 1; Size: 2);
const Mistyped: TItem = (Size: 'big');
var n := 3;
const Moving: TItem = (Size: n);
var Fine: TItem := (Name: 'x');
type TSecret = record
private
  Hidden: Integer;
public
  Shown: Integer;
end;
const Peek: TSecret = (Hidden: 1; Shown: 2);
