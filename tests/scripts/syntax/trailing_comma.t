# A list in parentheses may end in a comma, also when the parentheses belong to a list
# operator (the lexer hands "print(...)" to the parser as "(print ...)").
# Catches a trailing comma refused in a list, or accepted after a bare list operator.

=== trailing commas in parenthesised lists
--- script
sub show { print join(":", @_), "\n"; }
print(1, 2,); print "\n";
printf("%s-%s\n", "a", "b",);
print STDOUT (3, 4,); print "\n";
print(STDOUT 5, 6,); print "\n";
$fh = "STDOUT"; print($fh "a", "b",); print({$fh} "c", "d",); print "\n";
@a = (1, 2,); &show(@a);
$n = @b = (7, 8, 9,); &show($n, @b);
&show(1, 2,);
do show(3,);
push(@a, 3, 4,); &show(@a);
($x, $y,) = (5, 6,); &show($x, $y);
warn("to stderr\n",);
&show((10, 20, 30,)[1]);
foreach $v (1, 2,) { print $v; } print "\n";
sub r { return (1, 2,); } &show(&r);
local($p, $q,) = (1, 2); &show($p, $q);
--- stdout
12
a-b
34
56
abcd
1:2
3:7:8:9
1:2
3
1:2:3:4
5:6
20
12
1:2
1:2
--- stderr
to stderr

=== a list operator without parentheses takes no trailing comma
--- args
-c {script}
--- script
print 1, 2,;
--- stderr
parse error in file script.wk at line 1, next 2 tokens ",;"
script.wk had compilation errors.
--- status
255
