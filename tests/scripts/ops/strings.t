# String operators: concatenation, repetition and join up to the string limit, length,
# substr (also as a target), index and rindex with $[ (also at the 32-bit extremes) and
# out-of-range positions, ord, chop of one or several values, comparisons, the magic
# increment, and bit strings and their complement.
# Catches positions that overflow or are not clamped, and results past the string limit.

=== concatenation and repetition
--- script
$s = "ab"; $n = 3; $z = 0; $m = -1;
print $s . "cd", " ", $s x $n, " [", $s x $z, "] [", $s x $m, "]\n";
$s .= "!"; $s x= 2;
print $s, "\n";
--- stdout
abcd ababab [] []
ab!ab!

=== repetition by a word warns under -w
--- args
-w script.wk
--- script
$w = "many";
$s = "ab" x $w;
print "[", $s, "]\n";
--- stdout
[]
--- stderr
Right operand of x is not numeric at script.wk line 2.

=== repetition beyond the string limit stops the program
--- script
$n = 20000;
$s = "abcd" x $n;
print "not reached\n";
--- stderr
Allocation too large: 13881
--- status
1

=== length and substr
--- script
$h = "hello"; $m3 = -3; $nine = 9; $one = 1; $m2 = -2; $three = 3;
print length($h), " ", substr($h, $m3), " [", substr($h, $nine), "] [", substr($h, $one, $m2), "] ";
print substr($h, $one, $three), " ", substr($h, 2, 99), "\n";
--- stdout
5 llo [] [] ell llo

=== substr as an assignment target replaces the piece
--- script
$h = "hello";
substr($h, 0, 1) = "J";
print $h, "\n";
substr($h, 1, 3) = "ipp";
print $h, "\n";
substr($h, -1) = "!!";
print $h, "\n";
substr($h, 40, 1) = "x";
print $h, "\n";
--- stdout
Jello
Jippo
Jipp!!
Jipp!!

=== index and rindex count from the array base
--- script
$h = "hello"; $l = "l"; $z = "z"; $e = "";
print index($h, $l), " ", index($h, $z), " ", rindex($h, $l), " ", index($h, $l, 3), " ";
print index($h, $e), " ", index($h, $e, 9), " ", rindex($h, $l, 2), "\n";
$[ = 1;
print index($h, $l), " ", index($h, $z), " ", rindex($h, $l), " ", substr($h, 1, 2), "\n";
--- stdout
2 -1 3 3 0 5 2
3 0 4 he

=== ord and chop
# chop yields the removed character; a variable holding the number 13 becomes 1.
--- script
$c = "hello";
$r = chop($c);
$n = 13;
chop($n);
$e = "";
$q = chop($e);
print $c, " ", $r, " ", $n, " [", $e, $q, "] ", ord("A"), " ", ord($c), "\n";
--- stdout
hell o 1 [] 65 104

=== string comparisons
--- script
$a = "abc"; $b = "abcd"; $x = "b"; $t = "10"; $u = "10.0";
print $a lt $b, $x gt $a, $a le $a, $a ge $b, $t eq $u, $t ne $u, "\n";
print $a cmp $b, " ", $x cmp $a, " ", $a cmp "abc", "\n";
--- stdout
111001
-1 1 0

=== the magic increment of strings
# Letters then digits count up as a string; anything else becomes a number.
--- script
@s = ("aa9", "Az", "zz", "a9", "Zz", "99", "a9z", "", "-1");
foreach $v (@s) { $v++; print $v, " "; }
$d = "aa"; $d--;
print $d, "\n";
--- stdout
ab0 Ba aaa b0 AAa 100 1 1 0 -1

=== bit strings in a script that uses vec
# The keyword alone makes & | ^ work on two texts byte by byte.
--- script
if (0) { vec($never, 0, 1) = 1; }
$a = "AB"; $b = "  "; $c = "abc"; $d = "ab";
print $a | $b, " ", $c & $d, " ", length($c ^ $d), " ", $c ^ "  ", "\n";
$n = 12;
print $n | "3", "\n";
--- stdout
ab ab 3 ABc
15

=== complement of a text in a script that uses vec
# Each byte is complemented; a value with a number is still complemented as a number.
--- script
if (0) { vec($never, 0, 1) = 1; }
$s = "AB"; $z = 0;
$c = ~$s;
print ord($c), " ", ord(substr($c, 1)), " ", length($c), " ", ~$z, "\n";
--- stdout
190 189 2 4294967295

=== chop of several values yields the last character removed
--- script
$a = "ab"; $b = "cd";
$r = chop($a, $b);
@l = ("xy", "zw");
$q = chop(@l);
print "$a $b $r|@l $q\n";
--- stdout
a c d|x z w

=== index and rindex clamp their positions
--- script
$h = "hello"; $l = "l"; $m5 = -5; $n99 = 99; $z = 0;
print index($h, $l, $m5), " ", index($h, $l, $n99), " ", rindex($h, $l, $z), " ", rindex($h, $l, $n99), "\n";
--- stdout
2 -1 -1 3

=== string positions under the most negative base index
--- script
$h = "hello"; $[ = 2147483648;
print index($h, "l"), " ", index($h, "l", 1), " ", rindex($h, "l", 3), " [", substr($h, 1, 2), "]\n";
--- stdout
-2147483646 -2147483649 -2147483645 []

=== a join past the string limit stops with the allocation message
# 65536 empty elements and their commas pass 65535 bytes; the result is sized at once
# rather than grown by each comma.
--- script
$#a = 65535;
print "start\n";
$x = join(",", @a);
print "not reached\n";
--- stdout
start
--- stderr
Allocation too large: 10000
--- status
1
