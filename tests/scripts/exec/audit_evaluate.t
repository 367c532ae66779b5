# Operands as the evaluator reads them: handles that were never opened, list reads of
# empty files, command output in both contexts and commands that fail, and nodes with
# more operands than there are operand marks.

=== reading a handle that was never opened gives undef and warns under -w
# The handle has never been read, so the messages name no line of it.
--- args
-w {script}
--- script
$x = <NOSUCH>;
print defined($x) ? "def" : "undef", "\n";
$x = <NOSUCH>;
--- stdout
undef
--- stderr
Read on closed filehandle <NOSUCH> at script.wk line 1.
Read on closed filehandle <NOSUCH> at script.wk line 3.

=== reading a never opened handle is silent without -w
# In list context the read still leaves its one undefined slot.
--- script
$x = <NOSUCH>;
@l = <NOSUCH>;
$n = @l;
print defined($x) ? "def" : "undef", " $n", defined($l[0]) ? " def" : " undef", "\n";
--- stdout
undef 1 undef

=== a list read of an empty file gives the empty list, a scalar read undef
--- file empty.txt
--- script
open(E, "empty.txt") || die "open: $!";
@l = <E>;
$n = @l;
$s = <E>;
print "$n ", defined($s) ? "def" : "undef", "\n";
--- stdout
0 undef

=== command output in scalar context is every line joined
--- script
$x = `printf 'a\nb\n'`;
print "<$x> $?\n";
--- stdout
<a
b
> 0

=== command output in list context is one value per line
# The last line keeps its missing newline.
--- script
@l = `printf 'a\nb\nc'`;
$n = @l;
print "$n [$l[0]][$l[2]]\n";
--- stdout
3 [a
][c]

=== a command that fails sets $? to -1
# Scalar context gives the empty string, list context no values.
--- script
$x = `false`;
print "[$x] $?\n";
$? = 0;
@l = `/nonexistent/wick_prog`;
$n = @l;
print "$n $?\n";
--- stdout
[] -1
0 -1
--- stderr re
.+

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
