// case needs of.
case 1 PrintLn(1);
