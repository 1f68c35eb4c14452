// Date-time values as text: the engine's settings use "yyyy-mm-dd" for
// dates, "hh:nn:ss" for times, "-" and ":" as separators.
var dt := EncodeDate(2024, 5, 6) + EncodeTime(7, 8, 9, 45);
Print('DateTimeToStr = '); PrintLn(DateTimeToStr(dt));
Print('DateTimeToStr at midnight = '); PrintLn(DateTimeToStr(EncodeDate(2024, 5, 6)));
Print('DateToStr = '); PrintLn(DateToStr(dt));
Print('TimeToStr = '); PrintLn(TimeToStr(dt));
Print('DateToStr(0) = '); PrintLn(DateToStr(0));
Print('DateToISO8601 = '); PrintLn(DateToISO8601(dt));
Print('DateTimeToISO8601 = '); PrintLn(DateTimeToISO8601(dt));
Print('FormatDateTime(yyyy/mm/dd hh:nn:ss.zzz) = '); PrintLn(FormatDateTime('yyyy/mm/dd hh:nn:ss.zzz', dt));
Print('FormatDateTime(d/m/yy h:n:s) = '); PrintLn(FormatDateTime('d/m/yy h:n:s', dt));
Print('FormatDateTime(ddd dddd mmm mmmm) = '); PrintLn(FormatDateTime('ddd dddd mmm mmmm', dt));
Print('FormatDateTime(hh:nn am/pm) = '); PrintLn(FormatDateTime('hh:nn am/pm', dt + 0.5));
Print('FormatDateTime(''quoted'' yyyy) = '); PrintLn(FormatDateTime('"year" yyyy', dt));
Print('StrToDate(2024-05-06) = '); PrintLn(StrToDate('2024-05-06'));
Print('StrToTime(12:00:00) = '); PrintLn(StrToTime('12:00:00'));
Print('StrToTime(06:00) = '); PrintLn(StrToTime('06:00'));
Print('StrToDateTime(2024-05-06 12:00:00) = '); PrintLn(StrToDateTime('2024-05-06 12:00:00'));
Print('StrToDateTime round trip = '); PrintLn(DateTimeToStr(StrToDateTime(DateTimeToStr(dt))));
Print('StrToDateDef(nope, 1) = '); PrintLn(StrToDateDef('nope', 1));
Print('StrToDateDef(2024-02-30, 1) = '); PrintLn(StrToDateDef('2024-02-30', 1));
Print('StrToTimeDef(25:00:00, 2) = '); PrintLn(StrToTimeDef('25:00:00', 2));
Print('StrToDateTimeDef('''', 3) = '); PrintLn(StrToDateTimeDef('', 3));
