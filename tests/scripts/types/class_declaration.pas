// An empty class declaration compiles; its instances are TObjects.
type TAnimal = class
end;
PrintLn(TAnimal.ClassName);
PrintLn(TAnimal.Create.ClassParent.ClassName);
