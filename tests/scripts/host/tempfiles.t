# The interpreter's own temporary files (the -e script, an in-place edit's new text) are
# gone however the run ends: normally, by a fatal error, or by a signal the script does
# not catch. (The test runner also fails any case that leaves a wk?????? file behind.)

=== an -e script that dies leaves nothing behind
--- args
-e 'print "ran\n"; die "stopped\n";'
--- stdout
ran
--- stderr
stopped
--- status
255

=== an -e script with a syntax error leaves nothing behind
--- args
-e 'print "x" +;'
--- stderr re nonl
.*syntax error.*|.*parse error.*
--- status
255

=== the -e script is gone before the run starts
# So a signal that ends the run can leave none behind.
--- args
-e 'opendir(D, ".") || die; while ($n = readdir(D)) { print "$n\n" if $n =~ /^wk/; } print "done\n";'
--- stdout
done

=== an in-place edit ended by a signal leaves the file as it was and no temporary file
# The edit's new text goes to a temporary file beside the edited one; a TERM the script
# does not catch must remove it before the process ends.
--- file data.txt
original
--- env
WICK={wick}
--- script
$w = $ENV{WICK};
system("sh", "-c", "$w -i -pe 'sleep 5' data.txt & sleep 1; kill \$!; wait \$!; echo status \$?");
opendir(D, ".") || die;
while ($n = readdir(D)) { print "left: $n\n" if $n =~ /^wk/; }
open(F, "data.txt") || die;
print <F>;
--- stdout
status 143
original
--- stderr re nonl
(.*Terminated\n)?

=== a script that catches the signal keeps its own handler
--- env
WICK={wick}
--- script
$w = $ENV{WICK};
system("sh", "-c", "$w -e '\$SIG{TERM} = \"caught\"; sub caught { print qq(caught TERM\\n); exit 3; } sleep 5;' & sleep 1; kill \$!; wait \$!; echo status \$?");
--- stdout
caught TERM
status 3
