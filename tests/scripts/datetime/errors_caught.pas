// Conversion failures can be caught by the script.
try PrintLn(EncodeDate(2023, 2, 29)); except PrintLn('EncodeDate(2023, 2, 29) raised'); end;
try PrintLn(StrToTime('12:60')); except PrintLn('StrToTime(12:60) raised'); end;
try PrintLn(StrToDateTime('2024-05-06 x')); except PrintLn('StrToDateTime raised'); end;
PrintLn('done');
