// An invalid time.
PrintLn(EncodeTime(24, 0, 0, 0));
