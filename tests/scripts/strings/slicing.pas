// Slicing and editing: positions and counts are code units from 1; out of
// range indices clip, negative counts give nothing, and a surrogate pair is
// two units.
var h: String := 'hello';
var e: String := Chr(128512);  // one pair, two units
var z: Integer := 0;
Print('Copy(hello, 2, 3) = ['); Print(Copy(h, 2, 3)); PrintLn(']');
Print('Copy(hello, 4, 10) = ['); Print(Copy(h, 4, 10)); PrintLn(']');
Print('Copy(hello, 9, 1) = ['); Print(Copy(h, 9, 1)); PrintLn(']');
Print('Copy(hello, 2, -1) = ['); Print(Copy(h, 2, z - 1)); PrintLn(']');
Print('Copy(hello, 0, 2) = ['); Print(Copy(h, z, 2)); PrintLn(']');
Print('Copy(hello, -5, 3) = ['); Print(Copy(h, z - 5, 3)); PrintLn(']');
Print('Copy('''', 1, 1) = ['); Print(Copy(Copy(h, 9, 1), 1, 1)); PrintLn(']');
Print('Copy(a + pair + b, 2, 2) is the pair: '); PrintLn(Copy('a' + e + 'b', 2 + z, 2) = e);
Print('Copy(a + pair + b, 3, 1) is the low half: '); PrintLn(Copy('a' + e + 'b', 3 + z, 1) = Chr($DE00));
Print('MidStr(hello, 2, 2) = ['); Print(MidStr(h, 2, 2 + z)); PrintLn(']');
Print('LeftStr(abc, 0) = ['); Print(LeftStr('abc', z)); PrintLn(']');
Print('LeftStr(abc, 2) = ['); Print(LeftStr('abc', z + 2)); PrintLn(']');
Print('LeftStr(abc, -1) = ['); Print(LeftStr('abc', z - 1)); PrintLn(']');
Print('RightStr(abc, 5) = ['); Print(RightStr('abc', z + 5)); PrintLn(']');
Print('RightStr(abc, 2) = ['); Print(RightStr('abc', z + 2)); PrintLn(']');
Print('RightStr(abc, 0) = ['); Print(RightStr('abc', z)); PrintLn(']');
Print('RightStr(x + pair, 1) is the low half: '); PrintLn(RightStr('x' + e, z + 1) = Chr($DE00));
Print('SubStr(hello, 3) = ['); Print(SubStr(h, z + 3)); PrintLn(']');
Print('SubStr(hello, 0) = ['); Print(SubStr(h, z)); PrintLn(']');
Print('SubStr(hello, 6) = ['); Print(SubStr(h, z + 6)); PrintLn(']');
Print('SubString(hello, 2, 4) = ['); Print(SubString(h, 2, z + 4)); PrintLn(']');
Print('SubString(hello, 0, 3) = ['); Print(SubString(h, z, 3)); PrintLn(']');
Print('SubString(hello, 4, 2) = ['); Print(SubString(h, 4, z + 2)); PrintLn(']');
Print('CharAt(abc, 2) = ['); Print(CharAt('abc', z + 2)); PrintLn(']');
Print('CharAt(abc, 0) = ['); Print(CharAt('abc', z)); PrintLn(']');
Print('CharAt(abc, 4) = ['); Print(CharAt('abc', z + 4)); PrintLn(']');
Print('CharAt(pair, 1) is the high half: '); PrintLn(CharAt(e, z + 1) = Chr($D83D));
var s: String;
s := h; Delete(s, 2, 2);      Print('Delete(hello, 2, 2) = ['); Print(s); PrintLn(']');
s := h; Delete(s, 4, 10);     Print('Delete(hello, 4, 10) = ['); Print(s); PrintLn(']');
s := h; Delete(s, z, 2);      Print('Delete(hello, 0, 2) = ['); Print(s); PrintLn(']');
s := h; Delete(s, 6, 1);      Print('Delete(hello, 6, 1) = ['); Print(s); PrintLn(']');
s := h; Delete(s, 2, z - 3);  Print('Delete(hello, 2, -3) = ['); Print(s); PrintLn(']');
s := 'a' + e + 'b'; Delete(s, 2, 1); Print('Delete of a pair''s high half leaves the low half: '); PrintLn(s = 'a' + Chr($DE00) + 'b');
s := 'abc'; Insert('XY', s, 2);   Print('Insert(XY, abc, 2) = ['); Print(s); PrintLn(']');
s := 'abc'; Insert('XY', s, z);   Print('Insert(XY, abc, 0) = ['); Print(s); PrintLn(']');
s := 'abc'; Insert('XY', s, 10);  Print('Insert(XY, abc, 10) = ['); Print(s); PrintLn(']');
s := 'abc'; Insert('', s, 2);     Print('Insert('''', abc, 2) = ['); Print(s); PrintLn(']');
s := 'abc'; Insert(s, s, 2);      Print('Insert(s, s, 2) = ['); Print(s); PrintLn(']');
s := 'ab'; SetLength(s, 4);       Print('SetLength(ab, 4) = ['); Print(s); PrintLn(']');
s := 'abc'; SetLength(s, 1);      Print('SetLength(abc, 1) = ['); Print(s); PrintLn(']');
s := 'abc'; SetLength(s, z);      Print('SetLength(abc, 0) = ['); Print(s); PrintLn(']');
s := ''; SetLength(s, 3);         Print('SetLength('''', 3) = ['); Print(s); PrintLn(']');
