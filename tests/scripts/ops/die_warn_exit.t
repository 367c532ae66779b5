# die, warn, exit and dump: message completion with the script position and the last-read
# handle, the default texts, lists joined, and the exit statuses (from the error number,
# from an integer or a text, also inside eval).
# Catches a wrong status or message, and an exit that eval catches.

=== die adds the position
--- script
print "x\n";
die "boom";
print "not reached\n";
--- stdout
x
--- stderr
boom at script.wk line 2.
--- status
255

=== a die text ending in a newline is printed as it is
--- script
die "plain\n";
--- stderr
plain
--- status
255

=== die joins its list
--- script
$n = 3;
die "bad ", $n, " times";
--- stderr
bad 3 times at script.wk line 2.
--- status
255

=== die without a text
--- script
$_ = "";
die;
--- stderr
Died at script.wk line 2.
--- status
255

=== die names the handle read last
--- stdin
1
2
3
--- script
$l = <STDIN>;
$l = <STDIN>;
die "stop";
--- stderr
stop at script.wk line 3, <STDIN> line 2.
--- status
255

=== warn goes on
--- script
warn "careful";
print "still\n";
warn "nl\n";
warn "";
--- stdout
still
--- stderr
careful at script.wk line 1.
nl
Warning: something's wrong at script.wk line 4.

=== exit ends with its status
--- script
print "a\n";
exit 3;
print "b\n";
--- stdout
a
--- status
3

=== exit without a status is 0, and output is flushed
--- script
print "unflushed";
exit;
--- stdout nonl
unflushed

=== exit keeps the low 8 bits of the status
--- script
exit 258;
--- status
2

=== the status of die follows the child status
# With no error number and a child status of 256, die exits with 1.
--- script
$? = 256;
die "child";
--- stderr
child at script.wk line 2.
--- status
1

=== an error number set by the script is the status of die
--- script
$! = 2;
die "errno";
--- stderr
errno at script.wk line 2.
--- status
2

=== die after a failed open exits with the error number
--- script
open(F, "<missing.txt") || die "cannot: $!\n";
--- stderr
cannot: No such file or directory
--- status
2

=== exit inside eval ends the program
--- script
eval { exit 4; };
print "not reached\n";
--- status
4

=== exit takes the integer of its value
# -1 keeps its low 8 bits; a text counts by its leading number.
--- script
$s = '3abc';
exit $s if $ARGV[0] eq 'text';
exit -1;
--- status
255

=== exit with a text status
--- args
{script} text
--- script
$s = '3abc';
exit $s if $ARGV[0] eq 'text';
exit -1;
--- status
3

=== warn joins its list
--- script
$n = 2;
warn "a", $n, "b";
--- stderr
a2b at script.wk line 2.

=== dump ends the program abnormally instead of going to its label
--- script
print "a\n";
dump LATER;
print "b\n";
LATER: print "c\n";
--- stdout re nonl
(a\n)?
--- stderr
Abnormal program termination
--- status
3
