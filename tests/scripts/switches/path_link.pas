// Names that leave the script paths are refused: a symbolic link to a file
// outside them.
{$I 'inc/outside_link.inc'}
