// A type declaration needs its "=".
type TAlone;
