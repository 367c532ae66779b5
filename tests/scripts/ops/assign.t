# Assignment: plain and chained, the operator assignments, ||= and &&=, prefix and postfix
# increments, and list assignment (surplus and missing values, arrays and hashes on either
# side, variables shared by both sides, %ENV and %SIG as targets, lists longer than a
# node's operand marks) with the count or list it yields.
# Catches values read after a shared variable was overwritten, wrong counts and a magic
# hash assigned without reaching the environment or the signal handlers.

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

=== a node with more operands than marks evaluates all of them
--- script
$v1 = 1; $v2 = 2; $v3 = 3; $v4 = 4; $v5 = 5; $v6 = 6; $v7 = 7; $v8 = 8; $v9 = 9; $v10 = 10;
@l = ($v1, $v2, $v3, $v4, $v5, $v6, $v7, $v8, $v9, $v10);
print "@l\n";
($w1, $w2, $w3, $w4, $w5, $w6, $w7, $w8, $w9) = @l;
print "$w1 $w7 $w8 $w9\n";
print $v1, $v2, $v3, $v4, $v5, $v6, $v7, $v8, $v9, "\n";
--- stdout
1 2 3 4 5 6 7 8 9 10
1 7 8 9
123456789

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

=== an array or hash on both sides of a list assignment
--- script
@a = (1, 2);
@a = (0, @a, 3);
print "@a\n";
%h = ('a', 1);
%h = (%h, 'b', 2);
print $h{'a'}, $h{'b'}, "\n";
($x, @a) = (@a, $x);
print "[$x] @a|\n";
--- stdout
0 1 2 3
12
[0] 1 2 3 |

=== a list assignment with an array on the left yields every assigned value
--- script
@r = (($p, @q) = (1, 2, 3));
$c = @r;
print "$c @r\n";
$n = (($z) = ());
print $n, defined($z) ? ' def' : ' undef', "\n";
--- stdout
3 1 2 3
0 undef

=== a list assignment to %SIG installs handlers, and emptying it restores the default
# The signal comes from a command run by back-quotes; the second one ends the program.
--- script
sub h { print "got $_[0]\n"; }
%SIG = ('INT', 'h');
$c = "kill -INT $$";
$x = `$c`;
print "after\n";
%SIG = ();
$x = `$c`;
print "not reached\n";
--- stdout
got INT
after
--- status
-2
