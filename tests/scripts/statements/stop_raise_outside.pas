// A bare raise outside an except part reads an expression.
raise;
