# List assignment and local: counts and lists it yields, surplus and missing values,
# variables shared by both sides, arrays, hashes, %ENV, and locals put back when their
# block ends, also through a jump or a fatal error caught by eval.

=== surplus and missing values
# Scalar context counts the right-hand values; list context lists the variables.
--- script
$n = (($a, $b) = (1, 2, 3));
print "$n $a $b\n";
@r = (($a, $b) = (4, 5, 6));
$m = @r;
print "$m @r\n";
@r = (($a, $b, $c) = (7));
$m = @r;
print "$m $a ", defined($b) ? 'def' : 'undef', "\n";
--- stdout
3 1 2
2 4 5
3 7 undef

=== swapping through shared variables
--- script
($a, $b) = ('one', 'two');
($a, $b) = ($b, $a);
print "$a $b\n";
@l = (1, 2, 3);
($x, @l) = @l;
print "$x @l\n";
--- stdout
two one
1 2 3

=== arrays take every remaining value
--- script
($first, @rest) = (1, 2, 3);
(@all, $none) = (4, 5);
print "$first|@rest|@all|", defined($none) ? 'def' : 'undef', "\n";
@e = (1, 2);
@e = ();
$n = @e;
print "$n\n";
--- stdout
1|2 3|4 5|undef
0

=== hash assignment pairs the values and drops an odd last key
--- script
%h = ('a', 1, 'b', 2);
print "$h{'a'}$h{'b'}\n";
%h = ('lonely');
@k = keys %h;
$n = @k;
print "$n\n";
--- stdout
12
0

=== assigning to %ENV
--- script
%ENV = ('WICK_ONE', 'first');
@k = keys %ENV;
$n = @k;
print "$n $ENV{'WICK_ONE'}\n";
--- env
WICK_OTHER=gone
--- stdout
1 first

=== local is restored at the end of its block
--- script
$x = 'outer';
@a = (1, 2);
%h = ('k', 'v');
sub show { print "$x @a $h{'k'}\n"; }
sub test { local($x, @a, %h) = ('inner', 3, 4); &show; }
&test;
&show;
{ local($x) = 'block'; &show; }
&show;
--- stdout
inner 3 4 
outer 1 2 v
block 1 2 v
outer 1 2 v

=== local without values makes the variables undefined
--- script
$x = 'set';
sub f { local($x); print defined($x) ? "def" : "undef", " "; }
&f;
print "$x\n";
--- stdout
undef set

=== local is restored when a loop is left by last or next
--- script
$x = 'out';
foreach $i (1, 2) { local($x) = $i; last; }
print "$x ";
foreach $i (1, 2) { local($x) = $i; next; }
print "$x\n";
--- stdout
out out

=== local is restored after die caught by eval
--- script
$x = 'outer';
eval { local($x) = 'inner'; die "oops\n"; };
print "$x $@";
sub fail { local($x) = 'sub'; die "deep\n"; }
eval { &fail; };
print "$x $@";
--- stdout
outer oops
outer deep

=== a local in a recursive subroutine belongs to its activation
--- script
sub count { local($n) = @_; &count($n - 1) if $n > 0; print $n; }
&count(3);
print "\n";
--- stdout
0123
