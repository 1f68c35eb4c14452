// Names that leave the script paths are refused: absolute names.
{$I '/inc/count.inc'}
