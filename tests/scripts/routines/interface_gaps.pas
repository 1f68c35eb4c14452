// Every routine of a unit's interface needs an implementation.
uses RoutineGaps;
Done;
