# Operations at the edges of their rules: modulus of fractions, negative operands and
# 32-bit wrapping, shift counts of 32 and more, complement of a bit string, chop of
# several values, the comma and the conditional in both contexts, defined and undef
# forms, reset, index and rindex with positions out of range, warn, dump and the two
# flip-flops.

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

=== a list in scalar context is its last value, the conditional passes the context on
--- script
$s = (4, 5, 6);
$t = 1;
@l = $t ? (1, 2, 3) : (4, 5);
@m = !$t ? (1, 2, 3) : (4, 5);
$v = $t ? (1, 2, 3) : (4, 5);
print "$s|@l|@m|$v\n";
--- stdout
6|1 2 3|4 5|3

=== defined of an element creates nothing
--- script
%h = ();
@a = (1);
$d = defined($h{'zz'});
$e = defined($a[5]);
@k = keys %h;
$n = @k;
$empty = '';
print "[$d][$e] $n $#a ", defined($empty) ? 1 : 0, "\n";
--- stdout
[][] 0 0 1

=== undef of a scalar, and undef that leaves $_ alone
# Without an operand undef names $_, which it never clears, also when written out.
--- script
$_ = 'keep';
undef;
undef $_;
$u = 'v';
$r = undef $u;
print "[$_] ", defined($u) ? "def" : "undef", defined($r) ? " def" : " undef", "\n";
$x = "abc";
undef substr($x, 1);
print "$x\n";
--- stdout
[keep] undef undef
a

=== reset clears the variables whose names start with the given letters
--- script
$abc = 1; @ab = (1, 2); %ah = ('k', 'v'); $b = 2; $cd = 3; $z = 4;
$r = reset 'a';
print "[$abc][@ab][$ah{'k'}][$b][$cd] $r\n";
reset 'b-c';
print "[$b][$cd][$z]\n";
--- stdout
[][][][2][3] 1
[][][4]

=== index and rindex clamp their positions
--- script
$h = "hello"; $l = "l"; $m5 = -5; $n99 = 99; $z = 0;
print index($h, $l, $m5), " ", index($h, $l, $n99), " ", rindex($h, $l, $z), " ", rindex($h, $l, $n99), "\n";
--- stdout
2 -1 -1 3

=== warn joins its list
--- script
$n = 2;
warn "a", $n, "b";
--- stderr
a2b at script.wk line 2.

=== numbers print with twenty significant digits
--- script
$t = 10; $th = 3;
print $t / $th, " ", length($t / $th), "\n";
--- stdout
3.3333333333333334814 21

=== dump ends the program abnormally instead of going to its label
--- script
print "a\n";
dump LATER;
print "b\n";
LATER: print "c\n";
--- stdout re nonl
(a\n)?
--- stderr
Abnormal program termination
--- status
3

=== a two-dot flip-flop may end on its starting line, a three-dot one never does
--- script
@lines = ("ab", "x", "b", "y");
foreach $_ (@lines) { $r = (index($_, "a") >= 0) .. (index($_, "b") >= 0); print "[$r]"; }
print "\n";
foreach $_ (@lines) { $r = (index($_, "a") >= 0) ... (index($_, "b") >= 0); print "[$r]"; }
print "\n";
--- stdout
[1E0][][][]
[1][2][3E0][]
