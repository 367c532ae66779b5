# print and printf to the standard handles: $, and $\, the $# number format, select,
# glob values, the result of print and its warnings.
# Catches separators or the number format applied wrongly, and print's result or warnings.

=== field and record separators
--- script
$, = ":"; $\ = "\n";
print 1, "x", 3;
print "y";
--- stdout
1:x:3
y

=== empty separators write nothing
--- script
$, = ""; $\ = "";
print "a", "b";
print "\n";
--- stdout
ab

=== the number format applies to numbers other than zero
# Texts are formatted only when they read as numbers.
--- script
$# = "%.2f";
print 3, " ", 0, " ", 2.5, " ", "7", " ", "12abc", "\n";
--- stdout
3.00 0 2.50 7.00 12abc

=== printf with strings and integers
--- script
printf("%s-%d|%5s|%-3d|%%|%c\n", "a", 42.9, "b", 7, 65);
printf STDOUT "%03d\n", 5;
--- stdout
a-42|    b|7  |%|A
005

=== select names the previous handle
--- script
print STDERR "to err\n";
$old = select(STDERR);
print "also err\n";
select($old);
print "out: ", $old, "\n";
--- stdout
out: main'STDOUT
--- stderr
to err
also err

=== a glob value prints its name
--- script
print *STDOUT, "\n";
--- stdout
*main'STDOUT

=== print yields 1 and the flush flag reads back
--- script
$r = print "";
$| = 1;
print $r, " ", $|, "\n";
$| = 0;
print $|, "\n";
--- stdout
1 1
0

=== print to a handle that was never opened
--- args
-w script.wk
--- script
$r = print NOSUCH "x";
$r = print NOSUCH "y";
print "[", $r, "]\n";
--- stdout
[0]
--- stderr
Filehandle never opened at script.wk line 1.
Filehandle never opened at script.wk line 2.
