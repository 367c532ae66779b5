# Signals arriving while the script is busy: the handler runs between statements or when a
# blocking read or wait is cut short, never inside the interrupted code.

=== signals sent while the script builds strings and prints are all handled and it finishes
# A child sends ten signals at once while the loop allocates and prints; signals of one kind
# that arrive together may merge, so at least one and at most ten are counted. Closing the
# pipe waits for the child, so every signal has arrived by then.
--- script
sub counted { $count++; $name = $_[0]; }
$SIG{'USR1'} = 'counted';
open(OUT, ">out.txt") || die "out: $!";
open(KILLER, "for i in 1 2 3 4 5 6 7 8 9 10; do kill -USR1 $$; done; echo sent |") || die "pipe: $!";
for ($i = 0; $i < 20000; $i++) {
    $s = 'x' x ($i % 50) . "line $i";
    push(@kept, $s) if $i % 100 == 0;
    print OUT $s, "\n";
}
$line = <KILLER>;
close(KILLER);
close(OUT);
print $line;
print "count ok\n" if $count >= 1 && $count <= 10;
print "name $name\n";
print scalar(@kept), "\n";
--- stdout
sent
count ok
name USR1
200

=== a handler that dies leaves the loop it interrupted through the enclosing eval
--- script
sub stop { die "stopped by $_[0]\n"; }
$SIG{'USR2'} = 'stop';
eval {
    $x = `kill -USR2 $$`;
    for ($i = 0; $i < 1000000; $i++) { $s .= "y"; }
    print "not reached\n";
};
print $@;
print "after\n";
--- stdout
stopped by USR2
after

=== a signal ends loops that meet no statement boundary but their own test
# Each loop waits for the handler to set $got; a loop of the test alone (an empty body, a
# statement modifier) must still run the handler between its passes.
--- script
sub h { $got++; } $SIG{'USR1'} = 'h';
sub arm { $got = 0; system("(sleep 0.2; kill -USR1 $$) &"); }
&arm; while (!$got) {} print "while $got\n";
&arm; for (;!$got;) {} print "for $got\n";
&arm; until ($got) {} print "until $got\n";
&arm; $i = 0; $i++ until $got; print "until modifier $got\n";
&arm; 1 while !$got; print "while modifier $got\n";
&arm; do { $j++ } until $got; print "do $got\n";
--- stdout
while 1
for 1
until 1
until modifier 1
while modifier 1
do 1
