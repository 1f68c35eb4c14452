// A record cannot hold a field of its own type.
type TLoop = record
  Next: TLoop;
end;
