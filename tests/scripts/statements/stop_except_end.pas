// Handlers end with end, else or finally.
try
except
  on E: Exception do PrintLn(1);
until
