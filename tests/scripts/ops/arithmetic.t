# Numeric operators: results, number printing (twenty significant digits), the 16- and
# 32-bit conversions, modulus of fractions and negatives, shift counts of 32 and more, and
# the messages of division, modulus, log and sqrt. Variables keep the operations at run
# time (constant operands would be folded when the script is compiled).
# Catches a conversion that wraps at the wrong width and a result printed with too few digits.

=== the four operations and power
--- script
$a = 7; $b = 2;
print $a + $b, " ", $a - $b, " ", $a * $b, " ", $a / $b, " ", $a ** $b, "\n";
print -$a, " ", - -$a, " ", 0.1 * $b, " ", 1e21 * $b, "\n";
--- stdout
9 5 14 3.5 49
-7 7 0.2000000000000000111 2e+21

=== modulus takes the divisor as unsigned 32-bit
# -7 % 3 is 2; a negative divisor is a huge unsigned one, so 7 % -3 stays 7.
--- script
$m = -7; $n = 3; $k = -3; $p = 7;
print $m % $n, " ", $p % $k, " ", $p % $n, " ", $m % 4294967295, "\n";
--- stdout
2 7 1 4294967288

=== shifts and bit operators on 32 bits
# Right shifts let zeros in, so -1 >> 1 is positive; the count is the low 8 bits.
--- script
$one = 1; $neg = -1; $zero = 0; $six = 6;
print $one << 31, " ", $neg >> 1, " ", ~$zero & 255, " ", ~$zero, "\n";
print $one << 257, " ", $six & $one, " ", $six | $one, " ", $six ^ 3, "\n";
$big = 4294967297;
print $big & 3, " ", $big | 0, " ", -$one | 0, "\n";
--- stdout
2147483648 2147483647 255 4294967295
2 0 7 5
1 1 4294967295

=== counts are 16-bit integers
# 65537 is 1 and 65536 is 0 once truncated to 16 bits.
--- script
$n = 65537; $z = 65536;
print "ab" x $n, "|", "ab" x $z, "|", substr("hello", $n), "\n";
--- stdout
ab||ello

=== numeric comparisons give 1 or 0
--- script
$t = 3; $f = 5; $s = "10"; $u = "10.0";
print $t < $f, $t > $f, $t <= 3, $t >= $f, $t == 3.0, $t != 3, $s == $u, "\n";
print $t <=> $f, " ", $f <=> $t, " ", $t <=> 3, "\n";
--- stdout
1010101
-1 1 0

=== logical not gives a number
--- script
$x = "abc"; $e = ""; $zero = "0"; $zz = "00";
print !$x, " ", !$e, " ", !$zero, " ", !$zz, " ", !!$x, "\n";
--- stdout
0 1 1 0 1

=== numeric equality of a word warns under -w but inequality never does
--- args
-w script.wk
--- script
$w = "abc"; $n = 0;
if ($w == $n) { print "equal\n"; }
if ($w != 1) { print "differ\n"; }
--- stdout
equal
differ
--- stderr
Possible use of == on string value at script.wk line 2.

=== the warning for == with a word as its constant names the test's own line
# The condition's fast path is chosen when its block closes, lines after the test itself.
--- args
-w script.wk
--- script
$v = 0;
sub check {
    print "word\n" if $v == "abc";
    1;
}
if ($v == "xyz") {
    print "also\n";
}
&check;
print "end\n";
--- stdout
also
word
end
--- stderr
Possible use of == on string value at script.wk line 3.
Possible use of == on string value at script.wk line 6.

=== numeric functions
--- script
$v = 7.9; $w = -7.9; $h = -0.5; $s = 16; $z = 0; $one = 1;
print int($v), " ", int($w), " ", int($h), " ", sqrt($s), " ", exp($z), "\n";
print atan2($z, $one), " ", sin($z), " ", cos($z), " ", log($one), "\n";
$_ = 2.5;
print int, " ", length, "\n";
--- stdout
7 -7 -0 4 1
0 0 1 0
2 3

=== hexadecimal and octal texts
--- script
$h = "ff"; $x = "0x1F"; $o = "  017"; $q = "0789"; $u = "ffffffff";
print hex($h), " ", hex($x), " ", oct($x), " ", oct($o), " ", oct($q), " ", hex($u), "\n";
--- stdout
255 31 31 15 7 4294967295

=== division by zero stops the script
--- script
$z = 0;
print "before\n";
$x = 1 / $z;
print "after\n";
--- stdout
before
--- stderr
Illegal division by zero at script.wk line 3.
--- status
255

=== modulus by zero
# The divisor is truncated first: 0.5 is a zero modulus.
--- script
$z = 0.5;
$x = 1 % $z;
--- stderr
Illegal modulus zero at script.wk line 2.
--- status
255

=== log of zero ends without a position
--- script
$z = 0;
$x = log($z);
--- stderr
Can't take log of 0
--- status
255

=== square root of a negative number
--- script
$m = -1;
$x = sqrt($m);
--- stderr
Can't take sqrt of -1
--- status
255

=== rand stays below its bound
# A bound of 0 behaves as 1; the same seed repeats the sequence; srand yields 1.
--- script
print srand(3), "\n";
$ok = 1;
for ($i = 0; $i < 200; $i++) {
    $r = rand(10);
    $ok = 0 if $r < 0 || $r >= 10;
    $s = rand(0);
    $ok = 0 if $s < 0 || $s >= 1;
}
print $ok, "\n";
srand(5); $first = rand(100);
srand(5); $again = rand(100);
print $first == $again ? "same\n" : "different\n";
--- stdout
1
1
same

=== modulus truncates both sides and wraps to 32 bits
# -7.5 % 2 takes -7: 2 - (6 mod 2) - 1 is 1; 4294967303 wraps to 7 before the modulus.
--- script
$a = 7.5; $b = 2; $m = -7.5; $s = -6; $t = 3; $o = -1; $big = 4294967303; $ten = 10;
$x = 7; $y = 2.5;
print $a % $b, " ", $m % $b, " ", $s % $t, " ", $o % $t, " ", $big % $ten, " ", $x % $y, "\n";
--- stdout
1 1 0 2 7 1

=== shift counts of 32 to 255 shift every bit out
# Only the low 8 bits of the count are used: 256 is a count of 0.
--- script
$one = 1; $three = 3; $c31 = 31; $c32 = 32; $c40 = 40; $c256 = 256; $neg = -1;
print $one << $c32, " ", $one << $c40, " ", $one >> $c32, " ", $neg >> $c40, " ", $one << $c256, "\n";
print $three << $c31, "\n";
--- stdout
0 0 0 0 1
2147483648

=== numbers print with twenty significant digits
--- script
$t = 10; $th = 3;
print $t / $th, " ", length($t / $th), "\n";
--- stdout
3.3333333333333334814 21

=== negative zero prints as -0 whichever operation made it
# Unary minus, int, multiplication and division keep the sign of a zero, folded at
# compile time or computed at run time; the same value has one printed form.
--- script
$z = 0; $h = -0.5; $five = -5; $m = -1;
print -$z, " ", int($h), " ", $z * $m, " ", $z / $five, "\n";
print -0, " ", -0.0, " ", int(-0.5), " ", 0 * -1, " ", 0 / -5, "\n";
$n = -$z; print $n == 0 ? "equal " : "differ ", $n + 0, " $n\n";
print -(-$z), " ", - -0, " ", -"0", "\n";
--- stdout
-0 -0 -0 -0
-0 -0 -0 -0 -0
equal 0 -0
0 0 -0
