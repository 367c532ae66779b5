# Number operations of plain variables and constants computed straight from their numbers
# ($s = $s + $i, $n += $i * 2 % 7, $i++): every operand that is not a plain valid number
# must give what the general path gives, and so must the assigned variable and the value.
# Catches a fast path that reads a text as a number, skips magic or loses -0.

=== texts, undefined values and -0 as operands
--- script
$a = "10"; $b = $a + 5; print "$b [$a]\n";
$a = " 3x"; $b = $a * 2 - 1; print "$b [$a]\n";
$u = $undefined + 1; $v = $undefined2 * ($u + 1); print "$u $v\n";
$z = 0; $m = $z * -1; $n = 0; $n *= -1; $k = $z * -1 + 0; $q = ($z - 1) * 0; print "$m $n $k $q\n";
$s = "abc"; $t = 2; $s = $t * 3; print length($s), " $s\n";
$x = 1e300; $y = $x * $x * 10; print "$y\n";
$i = -1; $i++; $j = $i * -1; print "$i $j\n";
--- stdout
15 [10]
5 [ 3x]
1 0
-0 -0 0 -0
1 6
inf
0 -0

=== variables with magic as operands and as the assigned variable
--- script
"ab12" =~ /(\d+)/; $x = $1 + 1; $w = $1 * 2 + $x; print "$x $w\n";
open(F, "<", "/dev/null"); $a = 6; $. = $a * 10 + 1; print "$.\n";
$. = 3; $x = $. * 2 + 1; print "$x\n";
sub f { local($t) = 5; $t = $t * 2 + 1; return $t; } $t = 1; print &f(), " $t\n";
--- stdout
13 37
61
7
11 1

=== values of the assignment and of the statement
--- script
$a = 6; $b = 3;
sub g { $q = $_[0] * 2 + 1; } print &g(4), "\n";
$r = ($q = $a + $b) + 1; print "$r $q\n";
$y = ($x = $a + 1) . "z"; print "$y $x\n";
$t = $a < $b; $e = $a > $b; print "[$t] [$e]\n";
$c = 7; $d = ($c == 7) + ($c != 7) * 10; print "$d\n";
$x = $a / ($b + 1); print "$x\n";
$a = 2; $a = $a * $a * $a; print "$a\n";
@l = (1, 2, 3); $x = $l[1] + $l[2] * 2; print "$x\n";
--- stdout
9
10 9
7z 7
[0] [1]
1
1.5
8
8

=== division and modulus by zero inside a number tree stop with their messages
--- script
$a = 6; $b = 3;
eval { $x = $a / ($b - $b); }; print $@;
eval { $x = $a % ($b - $b); }; print $@;
eval { $x += 1 / ($b - $b); }; print $@;
--- stdout
Illegal division by zero at script.wk line 2.
Illegal modulus zero at script.wk line 3.
Illegal division by zero at script.wk line 4.

=== loops whose body changes the loop variable
--- script
$s = 0; for ($i = 0; $i < 5; $i++) { $s = $s + $i; $i = "3" if $i == 1; } print "$s $i\n";
$s = 0; for ($i = 0; $i < 20; $i++) { $s += $i * 2 % 7; } print "$s\n";
for ($i = "a8"; $n < 3; $i++) { $n++; } print "$i $n\n";
$i = 5; $j = $i++; $k = $i--; $l = ++$i; print "$i $j $k $l\n";
$i = 1.5; $i++; $i--; --$i; print "$i\n";
--- stdout
5 5
58
b1 3
6 5 6 6
0.5

=== a copy keeps the text of its value; assignment operators convert texts
--- script
$y = "010"; $z = $y + 0; $x = $y; print "$x $z\n";
$x = 1.50; $w = 007; $v = 1_000; print "$x $w $v\n";
$y = 3; $x = $y; $y++; print "$x $y\n";
$a = "abc"; $b = 2; $a += $b; print "$a\n";
$c = "5 apples"; $c *= 2; print "$c\n";
$n = 10; for ($i = 0; $i < 3; $i++) { $n -= 1; $n .= ""; } print "$n\n";
@l = ($i++, ++$i); print "@l\n";
$u = undef; $u++; $t = $u < 2; print "$u $t\n";
$s = 0; foreach $e (1, 2, "3x") { $s = $s + $e; $k = $e * 2; } print "$s $k\n";
$_ = 5; $m = $_ * 2; print "$m\n";
--- stdout
010 10
1.5 7 1000
3 4
2
10
7
3 5
1 1
6 6
10

=== jumps out of, into and around loops of number statements
--- script
$s = 0; for ($i = 0; $i < 10; $i++) { next if $i % 2; $s = $s + $i; last if $s > 10; } print "$s $i\n";
$n = 0; goto INNER; for ($k = 0; $k < 3; $k++) { $n = $n + 100; INNER: $n = $n + 1; } print "$n $k\n";
OUTER: for ($a = 0; $a < 3; $a++) { for ($b = 0; $b < 3; $b++) { next OUTER if $b == 1; $c = $c + 1; } } print "$c\n";
$x = 0; while ($x < 5) { $x = $x + 1; redo if $x == 2 && !$done++; } print "$x $done\n";
sub f { for ($q = 0; $q < 5; $q++) { return $q * 10 if $q == 3; } } print &f(), "\n";
@l = (1, 2, 3); $t = 0; foreach $e (@l) { $e = $e * 2; $t += $e; } print "@l $t\n";
$v = do { $z = 3; $z * 2 + 1 }; print "$v\n";
--- stdout
12 6
203 3
3
5 1
30
2 4 6 12
7
