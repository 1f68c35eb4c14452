// The checks of attributes: the class must descend from TCustomAttribute,
// the attribute must be a constructor call, and one that no declaration
// takes is reported.
type TTag = class(TCustomAttribute)
  FName: String;
  constructor Create(const n: String);
end;
constructor TTag.Create(const n: String); begin FName := n; PrintLn('never at compile time'); end;
type [TTag('model')] [TTag('second')] TModel = class
  X: Integer;
end;
type TPlain = class end;
type [TPlain] TOther = record a: Integer; end;
type [Foo] TThird = record a: Integer; end;
type TInner = class
  X: Integer;
  [TTag('lost')]
end;
PrintLn(TModel.ClassName);
