// The clock: Date is today at midnight, Time the fraction of the day, and
// the UTC time lies within a day of the local time.
var now1 := Now;
var today := Date;
var t := Time;
var utc := UTCDateTime;
var now2 := Now;
Print('Date has no time of day: '); PrintLn(Frac(today) = 0);
Print('Date is the day of Now: '); PrintLn((today <= now2) and (now1 < today + 1) or (Trunc(now2) <> Trunc(now1)));
Print('Time is a fraction of a day: '); PrintLn((t >= 0) and (t < 1));
Print('Now advances: '); PrintLn(now2 >= now1);
Print('UTC within 14 hours of local time: '); PrintLn((utc > now1 - 14 / 24) and (utc < now2 + 14 / 24));
Print('after 2024: '); PrintLn(YearOfWeek(now1) >= 2024);
