// Class declarations are not read yet: they stop with their own message.
type TAnimal = class
end;
