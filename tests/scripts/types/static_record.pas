// static and partial go with classes only.
type TFixed = static record
end;
