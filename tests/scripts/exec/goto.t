# goto: the main list runs again from the top looking for the label, through if, elsif and
# else blocks, switch chains, bare blocks and loops; what ran before is abandoned.
# Catches a label search that misses a branch or a loop statement's own label.

=== goto a label earlier in the main list
# The statements before the label are skipped by the search, not run again.
--- script
$i = 0;
print "start\n";
L: $i++;
print "$i\n";
goto L if $i < 3;
print "done\n";
--- stdout
start
1
2
3
done

=== goto a label inside a later if block
# The block runs from the label; the statement after the chain follows.
--- script
goto INSIDE;
print "skipped\n";
if ($never) { print "a\n"; INSIDE: print "b\n"; }
print "c\n";
--- stdout
b
c

=== goto a label inside a loop body
# The loop goes on normally from the label: its test and later passes run.
--- script
$n = 0;
goto MID;
while ($n < 3) {
    print "top$n ";
    MID: print "mid$n ";
    $n++;
}
print "\n";
--- stdout
mid0 top1 mid1 top2 mid2 

=== goto out of a subroutine abandons the call
# The call's @_ and locals are put back before the main list runs again.
--- script
$x = 'global';
$pass = 0;
sub leave { local($x) = 'local'; goto OUT; }
OUT: $n = @_;
print "$x $n\n";
&leave('arg') if $pass++ == 0;
print "end\n";
--- stdout
global 0
global 0
end

=== goto a label that does not exist
--- script
print "before\n";
goto NOWHERE;
print "after\n";
--- stdout
before
--- stderr
Can't find label "NOWHERE"--aborting at script.wk line 2.
--- status
255

=== goto a label carried by a loop statement runs the whole loop
--- script
$n = 0;
goto L;
print "skipped\n";
L: while ($n < 2) { print "w$n "; $n++; }
print "\n";
--- stdout
w0 w1 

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

=== a goto into a foreach body restores the loop variable after the loop
# The loop starts at its inner step when the goto lands in the body: the variable's own
# value must come back when the loop ends, as after a loop entered from its top.
--- script
$c = "outer";
foreach $c ("a", "b", "c") { L: print "[$c]"; }
print " after: $c\n";
goto L if ++$n < 2;
--- stdout
[a][b][c] after: outer
[outer][a][b][c] after: outer
