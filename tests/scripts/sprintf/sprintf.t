# sprintf and printf: every conversion with the 16-bit host's widths, the %s field rules,
# * widths, glob values, the letters the host reads as long forms, formats and results
# longer than any conversion buffer, and the string limit. Values come from variables so
# that the formatting runs when the script runs.

=== string fields pad and cut
--- script
$s = "ab";
print sprintf("[%5s][%-5s][%.1s][%s][%5.1s][%-4.3s][%05s][%.0s]", $s, $s, $s, $s, $s, "wxyz", $s, $s), "\n";
--- stdout
[   ab][ab   ][a][ab][    a][wxy ][   ab][]

=== %c gives one byte, a NUL byte included, and takes the low byte
--- script
$a = 65; $z = 0; $big = 321;
$x = sprintf("%c", $z);
print length($x), " ", ord($x), "\n";
print sprintf("%c%c|%3c|%-3c|", $a, $big, $a, $a), "\n";
--- stdout
1 0
AA|  A|A  |

=== %d shows the 16-bit conversion, %ld the whole value
--- script
$n = 40000; $m = 65537; $neg = -40000; $f = -7.9;
print sprintf("%d %ld %d %ld %d %d %i", $n, $n, $m, $m, $neg, $f, $n), "\n";
print sprintf("%D %x %lx %X %o %O %u %U", $n, -1, -1, 255, -1, -1, -1, -1), "\n";
print sprintf("[%5d][%-5d][%05d][%+d][% d][%.3d][%#x][%#o]", 42, 42, 42, 42, 42, 7, 255, 8), "\n";
--- stdout
-25536 40000 1 65537 25536 -7 -25536
40000 ffff ffffffff FF 177777 37777777777 65535 4294967295
[   42][42   ][00042][+42][ 42][007][0xff][010]

=== floating conversions go to the C library
--- script
$pi = 3.14159265; $big = 1e21; $small = 0.0001;
print sprintf("%f|%.2f|%10.3f|%-10.1f|%e|%E|%g|%G|%g", $pi, $pi, $pi, $pi, $big, $big, $small, 1e-10, $big), "\n";
print sprintf("%+.1f|%08.3f|%#.0f|%.0e", $pi, -$pi, 2, 12345), "\n";
--- stdout
3.141593|3.14|     3.142|3.1       |1.000000e+21|1.000000E+21|0.0001|1E-10|1e+21
+3.1|-003.142|2.|1e+04

=== %% takes no value and a lone % at the end and an unfinished conversion stay literal
--- script
$v = 5;
print sprintf("%d%% of %d", $v, 20), "\n";
print sprintf("100%"), "|", sprintf("a%-5"), "|", sprintf("%d and %", $v), "\n";
--- stdout
5% of 20
100%|a%-5|5 and %

=== a letter that is no conversion stands for itself and takes no value
--- script
print sprintf("%y%d|%5%|%h", 7), "\n";
--- stdout
y7|%|h

=== * takes the width or the precision from the next value
--- script
print sprintf("%*d|%-*s|%.*f", 5, 42, 3, "a", 2, 3.14159), "\n";
print sprintf("[%*s][%.*s][%*.*f]", -4, "x", 1, "abc", 8, 3, 2.5), "\n";
print sprintf("[%*d]", 65541, 1), "\n";
--- stdout
   42|a  |3.14
[x   ][a][   2.500]
[    1]

=== missing values are empty and extra values are ignored
--- script
print sprintf("[%s][%d][%5s]", "only"), "\n";
print sprintf("%s", "a", "b", "c"), "\n";
print sprintf(""), "|\n";
--- stdout
[only][0][     ]
a
|

=== a glob value prints as *package'name
--- script
$g = *STDOUT;
package other;
$h = *thing;
print sprintf("%s %s %-12s|", $main'g, *main'foo, $h), "\n";
--- stdout
*main'STDOUT *main'foo *other'thing|

=== numbers and undefined values as strings
--- script
$x = 0.5; $u = undef; $t = "12abc";
print sprintf("%s|%s|%s|%d|%s", $x, 1e21, $u, $t, 10/3), "\n";
--- stdout
0.5|1e+21||12|3.3333333333333334814

=== long formats and long results come out whole
--- script
$q = "q" x 5000;
$r = sprintf("<%s|%-6000s|%3000d>", $q, $q, 7);
print length($r), " ", substr($r, 0, 2), substr($r, 5000, 3), substr($r, 11002, 3), substr($r, -2), "\n";
$f = "%s," x 2000;
@v = (1 .. 2000);
$r = sprintf($f, @v);
print length($r), " ", substr($r, -10), "\n";
$r = sprintf("%.300f", 1e300);
print length($r), "\n";
--- stdout
14004 <qq|q|  7>
8893 1999,2000,
602

=== a result past the string limit stops with the allocation message
--- script
$q = "q" x 30000;
$r = sprintf("%s%s%s", $q, $q, $q);
print "not reached\n";
--- stderr
Allocation too large: 15f91
--- status
1

=== a width past the string limit stops the same way
--- script
$r = sprintf("%70000d", 1);
print "not reached\n";
--- stderr
Allocation too large: 11171
--- status
1

=== printf formats to the selected handle, a named handle and a file
--- script
printf("%s-%03d\n", "a", 7);
printf STDOUT "%5.2f|\n", 2.345;
printf STDERR "err %c\n", 33;
open(F, ">out.txt") || die;
printf F "%-3s|%x\n", "z", 255;
close(F);
open(F, "out.txt");
print <F>;
@list = ("%s+%s\n", 1, 2);
printf @list;
printf STDOUT @list;
--- stdout
a-007
 2.35|
z  |ff
1+2
1+2
--- stderr
err !

=== printf to a closed handle fails and writes nothing
--- script
close(STDOUT);
$r = printf STDOUT "%s\n", "x";
print STDERR "printf gave [", $r, "]\n";
--- stderr
printf gave [0]

=== sprintf of its own target and of a value used twice
--- script
$x = "ab";
$x = sprintf("%s-%s", $x, $x);
print "$x\n";
for $i (1 .. 3) { $y = sprintf("%s%d", $y, $i); }
print "$y\n";
--- stdout
ab-ab
123
