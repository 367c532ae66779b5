# The <> walk over @ARGV: $ARGV and $. across files, files that cannot be opened, standard
# input as "-", the restart after the end, closing ARGV, eof in its three forms, and the
# -n and -p loops.
# Catches $. or $ARGV out of step with the files, a lost last line, and eof at the wrong place.

=== $. counts across the files and $ARGV names the current one
--- file a
a1
a2
--- file b
b1
--- args
script.wk a b
--- script
while (<>) { print "$ARGV $.: $_"; }
print "after the loop: $.\n";
--- stdout
a 1: a1
a 2: a2
b 3: b1
after the loop: 3

=== an explicit close of ARGV restarts the count
# The usual idiom for per-file line numbers.
--- file a
a1
a2
--- file b
b1
b2
--- args
script.wk a b
--- script
while (<>) {
    print "$.:$_";
    close(ARGV) if eof;
}
--- stdout
1:a1
2:a2
1:b1
2:b2

=== a file that cannot be opened is reported and skipped
--- file a
a1
--- args
script.wk missing a
--- script
while (<>) { print "got $_"; }
--- stdout
got a1
--- stderr
Can't open missing: No such file or directory

=== without arguments <> reads standard input, also as "-"
--- stdin
s1
s2
--- script
while (<>) { print "[$ARGV] $_"; }
--- stdout
[-] s1
[-] s2

=== a named file and "-" in @ARGV
--- file a
a1
--- stdin
from stdin
--- args
script.wk a -
--- script
@l = <>;
print scalar(@l), " lines: ", @l;
--- stdout
2 lines: a1
from stdin

=== @ARGV filled by the script is walked, and the walk starts over when it ends
--- file a
a1
--- file b
b1
--- script
@ARGV = ("a");
while (<>) { print "first: $_"; }
@ARGV = ("b");
while (<>) { print "second: $_"; }
--- stdout
first: a1
second: b1

=== the last line without a newline is still a line
--- file a
x
y
--- file b nonl
no newline
--- args
script.wk a b
--- script
while (<>) { print "<$_>"; }
print "\n";
--- stdout
<x
><y
><no newline>

=== eof, eof(ARGV) and eof() at the ends of the files
# eof without an argument is the last-read handle's file; eof() is the end of all of them.
--- file a
a1
a2
--- file b
b1
--- args
script.wk a b
--- script
while (<>) {
    chop;
    print $_, (eof ? " eof" : ""), (eof(ARGV) ? " eof(ARGV)" : ""), (eof() ? " eof()" : ""), "\n";
}
--- stdout
a1
a2 eof eof(ARGV)
b1 eof eof(ARGV) eof()

=== eof of a handle, before and after the last read
--- file a
only
--- script
open(F, "a") || die;
print eof(F) ? 1 : 0;
$x = <F>;
print eof(F) ? 1 : 0;
print eof(NEVER) ? 1 : 0;
close(F);
print eof(F) ? 1 : 0, "\n";
print "read after eof: $x";
--- stdout
0111
read after eof: only

=== eof does not lose the byte it looked at
--- file a
abc
--- script
open(F, "a");
eof(F);
print getc(F), getc(F), "\n";
--- stdout
ab

=== -n wraps the script in a reading loop
--- file a
one
two
--- args
-n script.wk a
--- script
print "$.: $_";
--- stdout
1: one
2: two

=== -p prints every line after the script ran
--- file a
one
two
--- args
-p script.wk a
--- script
$_ = "x" . $_;
--- stdout
xone
xtwo

=== -n with a constant pattern filters lines
--- file a
apple
banana
cherry
--- args
-ne "print if /an/" a
--- stdout
banana

=== -l chops each line and ends each print with a newline
--- file a
one
two
--- args
-lne "print $_ . '!'" a
--- stdout
one!
two!

=== -p with next still prints the line
--- file a
keep
skip
--- args
-pe "next; $_ = 'never'" a
--- stdout
keep
skip

=== the <> read in list context takes every file
--- file a
a1
--- file b
b1
b2
--- args
script.wk a b
--- script
@all = <>;
print scalar(@all), " $.\n";
--- stdout
3 3

=== a message from the first statement of an -n loop names the script line
# The loop text ends with its brace, which must not leave the first statement at line 0.
--- stdin
a
--- args
-n script.wk
--- script
die "x";
--- stderr
x at script.wk line 1, <> line 1.
--- status
255
