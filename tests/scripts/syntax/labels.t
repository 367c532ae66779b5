# A word followed by a colon at the start of a statement is a label, whatever kind of
# statement or declaration came before it.
# Catches a label missed after some statement, or a conditional's colon taken for one.

=== a label after every kind of statement
--- script
A: for $i (1, 2) { print "a$i "; next A; }
$x = 1;
B: for $i (1, 2) { print "b$i "; last B; }
if ($x) { $y = 1; }
C: for $i (1, 2) { print "c$i "; next C; }
sub f { 1; }
D: for $i (1, 2) { print "d$i "; last D; }
package main;
E: for $i (1, 2) { print "e$i "; next E; }
format STDOUT =
text
.
F: for $i (1, 2) { print "f$i "; last F; }
{ $z = 1; }
G: while (1) { print "g "; last G; } continue { print "not here"; }
H: { print "h\n"; last H; print "not here"; }
--- stdout
a1 a2 b1 c1 c2 d1 e1 e2 f1 g h

=== a conditional colon is no label
--- script
$x = 1;
$r = $x ? yes : no;
print "$r\n";
--- stdout
yes
