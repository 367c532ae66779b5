# Assignment forms: plain and chained, the operator assignments, ||= and &&=, prefix and
# postfix increments, list assignment and local.

=== operator assignments
--- script
$x = 5; $x += 2; $x -= 1; $x *= 3; $x /= 2;
print $x, " ";
$x **= 2; print $x, " ";
$x %= 7; print $x, "\n";
$b = 6; $b &= 3; print $b, " ";
$b |= 8; print $b, " ";
$b ^= 1; print $b, " ";
$b <<= 2; print $b, " ";
$b >>= 1; print $b, "\n";
$s = "a"; $s .= "b"; $s x= 3;
print $s, "\n";
# Elements are targets of the operator assignments too.
@a = ("p", 2); %h = ("k", "q");
$a[0] x= 2; $a[1] **= 3; $h{"k"} x= 3; $h{"k"} .= "!";
print $a[0], " ", $a[1], " ", $h{"k"}, "\n";
--- stdout
9 81 4
2 10 11 44 22
ababab
pp 8 qqq!

=== or and and yield the value that decided
# A left side that assigned (a postfix increment) is copied into the result.
--- script
$e = ""; $t = "set"; $z = 0;
$a = $e || "dflt"; $b = $t || "no"; $c = $t && "yes"; $d = $z && "no";
print $a, " ", $b, " ", $c, " ", $d, "\n";
$i = 0; $r = $i++ || "was zero";
$j = 5; $q = $j++ || "never";
print $r, " ", $i, " ", $q, " ", $j, "\n";
--- stdout
dflt set yes 0
was zero 1 5 6

=== prefix and postfix increments
# The postfix form yields the old value; the prefix form the variable itself.
--- script
$i = 5;
$a = $i++; $b = ++$i; $c = $i--; $d = --$i;
print $a, $b, $c, $d, $i, "\n";
$s = "Az"; $t = $s++;
print $t, " ", $s, "\n";
$e = ""; $e++; $u++;
print $e, " ", $u, "\n";
--- stdout
57755
Az Ba
1 1

=== chained, list and swapping assignments
--- script
$a = $b = 3;
print $a + $b, "\n";
$n = (($x, $y) = (1, 2, 3));
print $n, " ", $x, $y, "\n";
($x, $y) = ($y, $x);
print $x, $y, "\n";
($p, $q, $r) = (7);
print $p, defined($q) ? "def" : "undef", defined($r) ? "def" : "undef", "\n";
--- stdout
6
3 12
21
7undefundef

=== assignment to the last index resizes the array
--- script
@a = (1, 2, 3, 4);
$#a = 1;
print join(",", @a), " ", $#a, "\n";
$#a++;
print $#a, "\n";
--- stdout
1,2 1
2

=== local gives a variable back at the end of the block
--- script
$g = "outer";
sub show { print $g, "\n"; }
sub f { local($g) = "inner"; &show; }
&f;
&show;
--- stdout
inner
outer
