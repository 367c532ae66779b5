# s///e: the replacement is an expression evaluated for every match.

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
