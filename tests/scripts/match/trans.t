# tr/// and y///: ranges, the count, c, d and s, the subject's text and number after, and
# a translation bound to a list, freed with its table.
# Catches a wrong table (ranges, complement, squeeze) and a table leaked with its node.

=== translating and counting
# An empty replacement list counts without changing; a short replacement list repeats its
# last byte; y is the same operator.
--- script
$_ = "abc"; $n = tr/a/A/; print "$_ $n\n";
$_ = "hello world"; $n = tr/a-z/A-Z/; print "$_ $n\n";
$_ = "hello"; $n = tr/a-z//; print "$_ $n\n";
$_ = "abcdef"; $n = tr/a-f/AB/; print "$_ $n\n";
$_ = "abc"; $n = y/abc/cab/; print "$_ $n\n";
$_ = "a-b"; tr/a\-b/123/; print "$_\n";
$_ = "zyx"; $n = tr/z-a//; print "$_ $n\n";
--- stdout
Abc 1
HELLO WORLD 10
hello 5
ABBBBB 6
cab 3
123
zyx 0

=== deleting
# Bytes without a replacement are deleted and still counted.
--- script
$_ = "hello"; $n = tr/l//d; print "$_ $n\n";
$_ = "abcdef"; $n = tr/a-f/AB/d; print "$_ $n\n";
$_ = "hello, world!"; $n = tr/a-z//cd; print "$_ $n\n";
--- stdout
heo 2
AB 6
helloworld 3

=== squeezing
# A translated byte equal to the byte written just before it is dropped, also when that
# byte was not translated itself, once some byte was translated.
--- script
$_ = "aab"; $n = tr/a/x/s; print "$_ $n\n";
$_ = "aabbaa"; $n = tr/a-z//s; print "$_ $n\n";
$_ = "a  b   c"; $n = tr/ //s; print "$_ $n\n";
$_ = "xxbb"; $n = tr/x/b/s; print "$_ $n\n";
$_ = "bxx"; $n = tr/x/b/s; print "$_ $n\n";
--- stdout
xb 2
aba 6
a b c 5
bbb 2
bb 2

=== the complement
--- script
$_ = "hello, world!"; $n = tr/a-z//c; print "$_ $n\n";
$_ = "hello, world!"; $n = tr/a-z/_/c; print "$_ $n\n";
# Bytes 0 to 2 take A to C, every later byte the last one, C.
$_ = "a1b2"; $n = tr/a-z/A-C/c; print "$_ $n\n";
--- stdout
hello, world! 3
hello__world_ 3
aCbC 2

=== the subject after translation
# Its number follows its new text; !~ gives 1 when no byte was found.
--- script
$x = "12"; $x =~ tr/1/9/; print $x + 0, "\n";
$_ = "aaa"; $r = ($_ !~ tr/b//); print "[$r]\n";
$_ = "abc"; $r = ($_ !~ tr/b//); print "[$r]\n";
$h{k} = "up"; $h{k} =~ tr/a-z/A-Z/; print "$h{k}\n";
--- stdout
92
[1]
[]
UP

=== a translation bound to a list is freed with its table
# The list target wraps the table operand; an eval that fails to parse frees the node.
--- script
for ($i = 0; $i < 3; $i++) { eval q|$r = () !~ tr/b// 1|; }
$x = "abc"; ($x) =~ tr/a/z/;
print "$x\n";
--- stdout
zbc
