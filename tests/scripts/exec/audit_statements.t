# Statement execution beyond the common cases: redo and next in while loops, the value
# of an if statement as a block's result, package switches undone at block end, goto
# onto a loop statement, jumps with no loop to reach, and the per-line debugger hook
# that is skipped while nothing asks for it.

=== redo in a while loop reruns the body without testing the condition
# A redo that tested the condition would leave after the first pass and print nothing.
--- script
$i = 0; $r = 0;
while ($i < 1) { $i++; if ($r++ < 2) { redo; } print "i=$i r=$r\n"; }
--- stdout
i=3 r=3

=== next in a while loop runs the continue block, then tests
--- script
$i = 0;
while ($i < 3) { next if $i == 1; print "b$i "; } continue { $i++; print "c$i "; }
print "\n";
--- stdout
b0 c1 c2 b2 c3 

=== an if statement as the last statement gives its branch's value or its condition's
# With a false condition and no else, the block's value is the condition's own value.
--- script
sub f { if ($_[0]) { 'yes'; } }
sub g { if ($_[0]) { 'yes'; } else { 'no'; } }
print "[", &f(0), "][", &f(''), "][", &f(1), "] ", &g(1), &g(0), "\n";
--- stdout
[0][][yes] yesno

=== a package statement inside a block ends with the block
--- script
{ package other; $v = 'o'; }
$v = 'm';
print "$other'v $v\n";
--- stdout
o m

=== goto a label carried by a loop statement runs the whole loop
--- script
$n = 0;
goto L;
print "skipped\n";
L: while ($n < 2) { print "w$n "; $n++; }
print "\n";
--- stdout
w0 w1 

=== last and return with no loop or subroutine to leave
# Without a label the message names "<null>"; a return searches for the subroutine's
# block and discards the loop it passes.
--- script
print "a\n";
foreach $i (1) { print "in\n"; }
last;
print "b\n";
--- stdout
a
in
--- stderr
Bad label: <null> at script.wk line 3.
--- status
255

=== return inside a loop at the top level
--- script
foreach $i (1, 2) {
    print "$i\n";
    return $i;
}
--- stdout
1
--- stderr
Can't return outside a subroutine at script.wk line 3.
--- status
255

=== the debugger hook runs only while the debugger asks for it
# Statements run without calling DB'DB until $DB'single is set, and again after it is
# cleared; the hook of a statement is decided before the statement runs.
--- args
-d {script}
--- env
WICKDB=sub DB'DB { print "hook\n"; }
--- script
print "a\n";
$DB'single = 1;
print "b\n";
$DB'single = 0;
print "c\n";
--- stdout
a
hook
b
hook
c

=== goto finds a label in an elsif or else branch and in a switch chain
# The search walks every branch of the chain; once found, the later branches are skipped.
--- script
goto E;
print "skipped\n";
if ($x) { print "a\n"; } elsif ($y) { print "b\n"; } else { print "c\n"; E: print "e\n"; }
print "after\n";
goto SW if $n++ == 0;
$c = 'q';
if ($c eq 'x') { print "X\n"; }
elsif ($c eq 'y') { print "Y\n"; }
elsif ($c eq 'z') { SW: print "Z\n"; }
else { print "none\n"; }
print "end\n";
--- stdout
e
after
Z
end
