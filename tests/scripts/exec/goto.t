# goto: the main list runs again from the top looking for the label, through if blocks,
# bare blocks and loops; what ran before is abandoned.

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
