// An include file that includes itself without end stops at the depth limit.
{$I 'inc/self.inc'}
