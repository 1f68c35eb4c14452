unit StatementUnit;
// Used by unit_statement.pas: statements have no place in an interface.
interface
PrintLn(1);
implementation
end.
