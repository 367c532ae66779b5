# Loops: while, until, for, foreach and bare blocks, continue blocks, next, last and redo
# with and without labels (also with no loop to leave), the loop's value, and the
# line-reading loop condition.
# Catches a jump that tests or advances when it must not, or leaves the wrong loop.

=== next runs the continue block and then tests
# A next that skipped the continue block would loop for ever or print 2.
--- script
for ($i = 0; $i < 5; $i++) {
    next if $i == 2;
    print $i;
}
print "\n";
--- stdout
0134

=== until loop and continue block
--- script
$i = 0;
until ($i >= 3) { print "i$i "; } continue { $i++; }
print "end $i\n";
--- stdout
i0 i1 i2 end 3

=== redo reruns the body without testing or advancing
# The foreach variable stays on the same element for the rerun.
--- script
$n = 0;
foreach $x (1, 2, 3) {
    $n++;
    if ($n == 2) { redo; }
    print "$x:$n ";
}
print "\n";
--- stdout
1:1 2:3 3:4 

=== last leaves only the innermost loop
--- script
foreach $i (1, 2) {
    foreach $j (1, 2, 3) {
        last if $j == 2;
        print "$i$j ";
    }
    print "after$i ";
}
print "\n";
--- stdout
11 after1 21 after2 

=== next and last with a label leave nested loops
# The inner loop's entry is discarded on the way out; the outer loop goes on.
--- script
OUTER: foreach $i (1, 2, 3) {
    foreach $j (1, 2, 3) {
        next OUTER if $j == 2;
        print "$i$j ";
    }
    print "never ";
}
print "\n";
ROW: for ($r = 0; $r < 10; $r++) {
    COL: for ($c = 0; $c < 10; $c++) {
        while (1) {
            if ($r * $c == 6) { last ROW; }
            next COL;
        }
    }
}
print "$r $c\n";
--- stdout
11 21 31 
1 6

=== redo with a label reruns an outer loop's body
--- script
$tries = 0;
OUTER: foreach $i (1, 2) {
    $tries++;
    foreach $j (1) {
        redo OUTER if $tries == 1;
    }
    print "$i/$tries ";
}
print "\n";
--- stdout
1/2 2/3 

=== a jump from a subroutine reaches the caller's loop
# The jump crosses the call: the call's frame and @_ are put back on the way.
--- script
sub skip { next LINE if $_[0] == 2; last LINE if $_[0] == 4; }
LINE: foreach $n (1, 2, 3, 4, 5) {
    &skip($n);
    print "$n ";
}
print "| @_\n";
--- stdout
1 3 | 

=== bare block is a loop that runs once
--- script
{
    print "a";
    last;
    print "b";
}
print "c\n";
{ print "d"; next; print "e"; } continue { print "f"; }
print "\n";
--- stdout
ac
df

=== last gives the loop the value of the statement before it
# The subroutine's value is its last statement's, here the loop's.
--- script
sub f { $k = 0; while (1) { $k++; 'seven'; last; } }
$v = &f;
print "$v $k\n";
--- stdout
seven 1

=== foreach aliases the elements and restores its variable
--- script
@a = (1, 2, 3);
$x = 'old';
foreach $x (@a) { $x *= 10; }
print "@a $x\n";
foreach (@a) { $_++; }
print "@a\n";
--- stdout
10 20 30 old
11 21 31

=== foreach over an array with never-assigned slots creates them as it aliases them
# A slot that was never assigned becomes an element when the loop variable stands on it;
# elements pushed during the loop are reached too.
--- script
$a[3] = "x";
foreach $v (@a) { $v = "f" unless defined $v; }
print join(",", @a), " $#a\n";
@b = (1, 2);
foreach $v (@b) { push(@b, 3) if @b < 4; print $v; }
print "\n";
--- stdout
f,f,f,x 3
1233

=== foreach over a list and an empty list
--- script
foreach $w ('a', 'b') { print $w; }
@none = ();
foreach $w (@none) { print "never"; }
print "|$w|\n";
--- stdout
ab||

=== foreach variable is restored after a last and after die in eval
--- script
$v = 'keep';
foreach $v (1, 2, 3) { last if $v == 2; }
print "$v\n";
eval { foreach $v (1, 2) { die "x\n"; } };
print "$v $@";
--- stdout
keep
keep x

=== a recursive call inside foreach keeps the outer iteration
# Each activation of the subroutine walks its own list.
--- script
sub walk {
    local($depth) = @_;
    foreach $i (1, 2) {
        print "$depth.$i ";
        &walk($depth + 1) if $depth < 2;
    }
}
&walk(1);
print "\n";
--- stdout
1.1 2.1 2.2 1.2 2.1 2.2 

=== while reading a handle stops at a last line 0 without newline
# The read fast path treats the record "0" as false; "0\n" is true.
--- script
while (<STDIN>) { print "[$_]"; }
print "|\n";
--- stdin nonl
a
0
--- stdout
[a
]|

=== a line 0 with its newline does not stop the loop
--- script
while (<STDIN>) { print "[$_]"; }
print "|\n";
--- stdin
0
b
--- stdout
[0
][b
]|

=== a while loop with an empty body tests again each pass
--- script
$i = 0;
while ($i++ < 3) { }
print "$i\n";
--- stdout
4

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

=== a foreach over a split sees the fields of each pass afresh
# Fewer fields than the pass before, an assignment to the loop variable, nested splits, a
# limit, the loop variable as the subject, a recursive call, and trailing empty fields.
--- script
@lines = ("a b  c", " d e", "", "f,g;h i", "x");
foreach $l (@lines) {
    $_ = $l;
    $n = 0;
    foreach $w (split(' ')) { $n++; $w = "changed"; print "[$w]"; }
    print " $n\n";
}
foreach $l (@lines) {
    foreach $w (split(/ /, $l)) {
        foreach $p (split(/[,;]/, $w)) { print "<$p>"; }
        print "|";
    }
    print "\n";
}
$_ = "p q r";
foreach $w (split(' ', $_, 2)) { print "{$w}"; }
print "\n";
$s = "1 2 3";
foreach $s (split(' ', $s)) { print "($s)"; }
print " $s\n";
sub walk {
    local($d) = @_;
    foreach $w (split(/-/, "a$d-b$d")) {
        print "$w ";
        &walk($d + 1) if $d < 2;
        print "$w. ";
    }
}
&walk(0);
print "\n";
$_ = "one two";
@r = (&foreach_value());
sub foreach_value { foreach $x (split) { print "$x;"; } }
print "\n";
$t = "a:b:c:::";
foreach $w (split(/:/, $t)) { print "[$w]"; }
print "\n";
foreach $w (split(/:/, $t, -1)) { print "[$w]"; }
print "\n";
--- stdout
[changed][changed][changed] 3
[changed][changed] 2
 0
[changed][changed] 2
[changed] 1
<a>|<b>||<c>|
|<d>|<e>|

<f><g><h>|<i>|
<x>|
{p}{q r}
(1)(2)(3) 1 2 3
a0 a1 a2 a2. b2 b2. a1. b1 a2 a2. b2 b2. b1. a0. b0 a1 a2 a2. b2 b2. a1. b1 a2 a2. b2 b2. b1. b0. 
one;two;
[a][b][c]
[a][b][c][][][]

=== the end of each foreach pass: after a continue block, a next, a local and a modifier loop
# Each pass ends in the step to the next element, and the step past the last one leaves the
# loop: also nested, and as the last statement of a call's body.
--- script
$x = "outer";
foreach $w (split(' ', "a b c d")) {
    local($x) = $w;
    next if $w eq "b";
    print "$w$x ";
} continue {
    print "+";
}
print " $x\n";
$n = 0;
foreach $w (split(' ', "p q")) { $n++ while $n < 3; print "$w$n "; $n = 0; }
print "\n";
foreach $i (1, 2) { foreach $j (split(' ', "x y")) { print "$i$j "; } } continue { print "/"; }
print "\n";
sub last_word { foreach $w (split(' ', $_[0])) { $seen = $w; } }
@v = &last_word("u v w");
print scalar(@v), " $seen\n";
--- stdout
aa ++cc +dd + outer
p3 q3 
1x 1y /2x 2y /
0 w
