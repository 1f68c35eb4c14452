// Routine types are not read yet: they stop with their own message.
type TCallback = procedure(Value: Integer);
