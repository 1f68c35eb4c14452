// An include file that ends inside a comment: the error is the include's,
// and the text after the include is still read.
{$I 'open_paren_comment.inc'}
PrintLn('after the include');
