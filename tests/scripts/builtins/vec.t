# vec as a value and as an assignment target: every width, growth of the string, fields
# past the byte, negative offsets, and the bit-string &, | and ^ of a script that uses vec.

=== reading fields of every width
--- script
# bytes 0x12 0x34 0x56 0x78 0x9a
$s = "\x12\x34\x56\x78\x9a";
print vec($s, 0, 8), " ", vec($s, 4, 8), " ", vec($s, 5, 8), "\n";
print vec($s, 0, 16), " ", vec($s, 1, 16), " ", vec($s, 2, 16), "\n";
print vec($s, 0, 32), " ", vec($s, 1, 32), "\n";
# 0x12 = 00010010: bits from the low end
print vec($s, 0, 1), vec($s, 1, 1), vec($s, 2, 1), vec($s, 3, 1), vec($s, 4, 1), "\n";
print vec($s, 0, 4), " ", vec($s, 1, 4), " ", vec($s, 3, 4), " ", vec($s, 2, 2), "\n";
$t = "\xff\x01";
print vec($t, 0, 32), " ", vec($t, 0, 16), "\n";
--- stdout
18 154 0
4660 22136 0
305419896 0
01001
2 1 3 1
0 65281

=== a field of 1 to 7 bits never reaches into the next byte
--- script
$s = "\xff\xff";
# width 3 at offset 2 is bit 6: only bits 6 and 7 of byte 0 are read; a field whose
# bits would pass the end of the string reads 0
print vec($s, 2, 3), " ", vec($s, 1, 7), " ", vec($s, 2, 7), "\n";
vec($s, 2, 3) = 0;
print ord(substr($s, 0, 1)), " ", ord(substr($s, 1, 1)), "\n";
--- stdout
3 1 0
63 255

=== widths other than 1 to 8, 16 and 32 read 0 and write nothing
--- script
$s = "\xff\xff\xff\xff";
print vec($s, 0, 12), " ", vec($s, 0, 24), " ", vec($s, 0, 0), " ", vec($s, 0, -8), "\n";
vec($s, 1, 12) = 0;
print length($s), " ", ord(substr($s, 0, 1)), ord(substr($s, 3, 1)), "\n";
vec($t, 2, 12) = 5;
print length($t), "\n";
--- stdout
0 0 0 0
4 255255
5

=== vec on a short or empty string reads 0 without growing it
--- script
$e = "";
print vec($e, 0, 8), " ", vec($e, 100, 1), " ", vec($undefined, 3, 16), " [", $e, "] ", length($e), "\n";
--- stdout
0 0 0 [] 0

=== assignment grows the string with zero bytes
--- script
$s = "";
vec($s, 3, 4) = 15;
print length($s), " ", ord(substr($s, 0, 1)), " ", ord(substr($s, 1, 1)), "\n";
vec($u, 1, 16) = 0x4142;
print length($u), " [", substr($u, 2), "] ", ord($u), "\n";
vec($w, 0, 32) = 0x41424344;
print $w, "\n";
vec($w, 1, 8) = 0x61;
vec($w, 17, 1) = 0;
print $w, " ", length($w), "\n";
--- stdout
2 0 240
4 [AB] 0
ABCD
AaAD 4

=== the stored value keeps only the field's low bits
--- script
$s = "\0\0";
vec($s, 0, 8) = 300;
vec($s, 2, 4) = 0x1f;
vec($s, 3, 1) = 2;
print ord(substr($s, 0, 1)), " ", ord(substr($s, 1, 1)), "\n";
vec($s, 0, 16) = -1;
print ord(substr($s, 0, 1)), " ", ord(substr($s, 1, 1)), "\n";
--- stdout
36 15
255 255

=== a negative offset binds nothing and the assignment leaves the string alone
--- script
$s = "abc";
$m = -1;
vec($s, $m, 8) = 65;
print "[$s] ", vec($s, $m, 8), "\n";
# offsets are 16-bit: 40000 reads as a negative offset
vec($s, 40000, 1) = 1;
print "[$s] ", length($s), "\n";
--- stdout
[abc] 0
[abc] 3

=== fields past the first kilobytes are reached by byte
--- script
$s = "\0" x 20000;
vec($s, 12000, 8) = 7;
vec($s, 9000, 16) = 258;
vec($s, 30000, 4) = 9;
vec($s, 32001, 1) = 1;
print vec($s, 12000, 8), " ", vec($s, 9000, 16), " ", vec($s, 30000, 4), " ", vec($s, 32001, 1), " ";
print ord(substr($s, 15000, 1)), " ", ord(substr($s, 4000, 1)), " ", length($s), "\n";
--- stdout
7 258 9 1 9 2 20000

=== a field beyond the string limit stops the program
--- script
vec($s, 32767, 32) = 1;
print "not reached\n";
--- stderr
Allocation too large: 20001
--- status
1

=== operators and increments through a vec target
--- script
$s = "";
vec($s, 0, 8) = 10;
vec($s, 0, 8) += 5;
vec($s, 0, 8) |= 0x40;
vec($s, 1, 8)++;
print vec($s, 0, 8), " ", vec($s, 1, 8), " ", length($s), "\n";
for $i (0 .. 9) { vec($bits, $i * 3, 1) = 1; }
$n = 0;
for $i (0 .. 31) { $n += vec($bits, $i, 1); }
print $n, " ", length($bits), " ", vec($bits, 0, 16), "\n";
--- stdout
79 1 2
10 4 18834

=== the string's number is no longer current after a store
--- script
$s = 5;
$t = $s . "";
vec($s, 0, 8) = 0x37;
print $s + 1, " [$s]\n";
--- stdout
8 [7]

=== bit strings: & | ^ of two texts work byte by byte
--- script
if (0) { vec($never, 0, 1) = 1; }
$a = "AB"; $b = "  "; $c = "abc"; $d = "ab";
print $a | $b, " ", "AB" | "  ", "\n";
$and = $c & $d;
print length($and), " [", $and, "]\n";
$x = $c ^ $d;
print length($x), " ", ord(substr($x, 0, 1)), ord(substr($x, 1, 1)), " ", substr($x, 2), "\n";
$o = $d | $c;
print "[$o]\n";
# a number on either side is plain arithmetic
print 12 | 3, " ", "12" | 3, "\n";
$a |= "  ";
print "$a\n";
--- stdout
ab ab
2 [ab]
3 00 c
[abc]
15 15
ab

=== a *name value is never written through vec
# *y = $g makes y an alias, which drops y's own slots unreleased: the leak report is off.
--- env
ASAN_OPTIONS=detect_leaks=0
--- script
$x = "value"; @x = (1, 2);
$g = *x;
vec($g, 0, 8) = 65;
vec($g, 9, 16) = 0;
vec(*x, 2, 32) = 7;
print *x, " ", $g, " $x @x\n";
--- stdout
*main'x *main'x value 1 2
