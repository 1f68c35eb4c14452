// Names that leave the script paths are refused: ".." segments.
{$I '../switches/inc/count.inc'}
