# s///e: the replacement is an expression evaluated for every match.
# Catches a replacement evaluated once instead of per match, or an error that escapes.

=== a replacement that matches another pattern
# The inner match does not disturb the outer substitution's groups or positions.
--- script
$_ = "a1 b2 c3";
s/(\w)(\d)/$2 . $1 . ("xyz" =~ m|(y)| ? $1 : "-")/ge;
print "$_\n";
--- stdout
1ay 2by 3cy

=== the e modifier evaluates the replacement
--- script
$_ = "a1b2"; s/(\d)/$1 * 10/ge; print "$_\n";
$_ = "abc"; s/b/"\U$&"/e; print "$_\n";
$n = 0; $_ = "xxx"; s/x/++$n/ge; print "$_\n";
--- stdout
a10b20
aBc
123

=== an error in the replacement leaves its message in $@ and replaces with nothing
--- script
$_ = "a1b2"; s/(\d)/$1 +/e; print "$_|$@";
$_ = "a1b2"; s/(\d)/die "no $1\n"/ge; print "$_|$@";
--- stdout
ab2|parse error in file (eval) at line 1, next 2 tokens "+;"
ab|no 2

=== the replacement is evaluated anew for every match, also inside an eval
--- script
eval { for $w ("x5", "y6") { $_ = $w; s/(\d)/$1 * 2/e; print "$_ "; } };
print "\n";
$r = eval q|$_ = "3 4"; s/(\d)/$& x 2/eg; $_|;
print "$r\n";
--- stdout
x10 y12 
33 44
