# Statements under -c: conditionals, loops with labels and continue blocks, bare blocks,
# statement modifiers and loop control compile, and a valid script only gets "syntax OK".
# Catches a statement form refused, and output beyond "syntax OK".

=== if unless elsif else chains
# Every conditional form: parenthesised and block conditions, elsif chains, else.
--- args
-c {script}
--- script
if ($x) { print "x\n"; }
if ($x) { print "x\n" } else { print "not x\n" }
if ($x == 1) {
    $y = 1;
} elsif ($x == 2) {
    $y = 2;
} elsif ($x == 3) {
    $y = 3;
} else {
    $y = 0;
}
unless ($x) { $y++; }
unless ($x) { $y++ } elsif ($z) { $y-- } else { $y = 9 }
if { $x > 1; } { print "block condition\n"; }
unless { $x } { print "block unless\n"; } else { ; }
if ($a) { } else { }
if ($a) { if ($b) { if ($c) { $d = 1 } } }
--- stderr
script.wk syntax OK

=== while until for foreach and continue blocks
# Loops with and without labels, with continue blocks, empty conditions and the
# three-part for with any part left out.
--- args
-c {script}
--- script
while ($i < 10) { $i++; }
while () { last; }
while ($i) { $i--; } continue { $j++; }
until ($i > 10) { $i++; } continue { ; }
while { $i < 3 } { $i++ }
until { $i > 3 } { $i++ }
OUTER: while (1) {
    INNER: until (0) {
        next OUTER if $x;
        last INNER unless $y;
        redo INNER if $z;
        next;
        last;
    }
}
for ($i = 0; $i < 10; $i++) { print $i; }
for (;;) { last; }
for ($i = 0; ; ) { last if $i++ > 3; }
for (; $i < 2; ) { $i++ }
LOOP: for (;;) { last LOOP; }
foreach $x (@list) { print $x; }
foreach $x (1, 2, 3) { print $x; }
foreach $x (1, 2, 3,) { print $x; }
for $x (@a, @b) { }
foreach (@list) { print; }
foreach (1 .. 5) { print; } continue { $n++; }
ITEM: foreach $e (reverse sort @list) { next ITEM; }
for (@a) { }
--- stderr
script.wk syntax OK

=== bare blocks labels and empty statements
# A bare block is a loop that runs once and may carry a label; empty statements and
# a label on an empty statement compile.
--- args
-c {script}
--- script
LABEL: ;
;;
{ }
{ ; }
{ $x = 1; { $y = 2; } }
BLOCK: { last BLOCK if $x; redo BLOCK unless $y; }
BARE: { print "in\n"; } continue { print "after\n"; }
{ $a = 1 } continue { $b = 2 }
goto BLOCK if $never;
dump LABEL if $never;
--- stderr
script.wk syntax OK

=== statement modifiers
# if unless while until after simple statements, do blocks and calls made with do.
--- args
-c {script}
--- script
print "yes\n" if $x;
print "no\n" unless $x;
$i++ while $i < 10;
$i-- until $i <= 0;
do { $i++; } while ($i < 5);
do { $i--; } until $i < 0;
do foo(1) while $more;
do $f() until $done;
$x && print "and\n";
$x || print "or\n";
open(F, "x") || die "can't open x: $!\n";
print "a", "b" if $x == 1 && $y != 2 || !$z;
--- stderr
script.wk syntax OK

=== label at the very start and after statements
# The first token is read with the statement expectation, and every completed statement
# restores it, so these words are labels.
--- args
-c {script}
--- script
START: while (1) { last START; }
$x = 1; NEXTONE: for (;;) { last NEXTONE; }
{ INSIDE: { last INSIDE; } }
if ($x) { } AFTERIF: { last AFTERIF; }
sub f { 1; } AFTERSUB: { last AFTERSUB; }
--- stderr
script.wk syntax OK
