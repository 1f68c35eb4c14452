// Record methods are not read yet: they stop with their own message.
type TCounter = record
  Value: Integer;
  procedure Increment;
end;
