unit WrongName;
// Used by unit_name_mismatch.pas; its name differs from its file name.
interface
const Value = 3;
implementation
end.
