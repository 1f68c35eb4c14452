// A statement in a unit's interface.
uses StatementUnit;
