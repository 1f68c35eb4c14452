// Faults of include switches that let reading go on, then a fault inside
// an include file, reported in that file.
{$I}
{$INCLUDE inc/count.inc}
var s := {$I %NOSUCH%} + {$I %} + {$I %LINE};
{$I 'inc/broken.inc'}
