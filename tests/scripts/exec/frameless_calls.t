# Calls of a body of one operation on two values, which after the first call run without a
# frame of their own: every call must read what @_ would hold at that moment, name the
# body's line in a warning and the caller's line after it, and leave the caller's frame,
# @_, context and error recovery as they were. Each case calls the bodies several times.
# Catches a call that reads its operands instead of @_, ignores $[ or a short @_, takes a
# temporary argument's text, keeps a redefined body, or puts back the wrong statement.

=== a body reads the argument values as @_ holds them
# The arguments are evaluated before the body reads them ($x is assigned among them); a
# temporary argument read twice keeps its text; a short @_ reads undefined; a call without
# a list reads the caller's @_; a global is read at each call; a redefined body is the one
# that runs.
--- script
sub cat2 { $_[0] . $_[1]; }
sub dup { $_[0] . $_[0]; }
sub third { return $_[0] . $_[2]; }
sub plus_g { $_[0] + $g; }
sub with_other { $_[0] . $other[0]; }
@_ = ('m1', 'm2');
@other = ('o');
for $i (1 .. 3) {
    $x = 'a';
    print &cat2($x, $x = "b$i"), ' ', &dup(&cat2('p', $i)), ' ';
    print &third('x', 'y'), '|', &third(), '|', &third(1, 2, 3, 4), '|', &cat2, ' ';
    $g = $i * 10;
    print &plus_g($i), ' ', &with_other('w'), "\n";
}
eval 'sub cat2 { $_[1] . $_[0]; }';
print &cat2('u', 'v'), &cat2('w', 'x'), "\n";
--- stdout
b1b1 p1p1 x||13|m1m2 11 wo
b2b2 p2p2 x||13|m1m2 22 wo
b3b3 p3p3 x||13|m1m2 33 wo
vuxw

=== a name aliased to _ or _ aliased to another name
# A copy of *_ made after the first calls names the caller's @_ as it was, never the call's
# arguments; with *_ aliased elsewhere, $_[k] still reads the arguments. Aliasing drops
# the slots of the aliased name unreleased, so the leak report is off.
--- env
ASAN_OPTIONS=detect_leaks=0
--- script
sub cat2 { $_[0] . $_[1]; }
sub with_other { $_[0] . $other[0]; }
@_ = ('m1', 'm2');
@other = ('o');
print &with_other('a'), &with_other('b'), &cat2('x', 'y'), ' ';
*other = *_;
print &with_other('c'), &with_other('d'), ' ';
*_ = *other2;
print &cat2('e', 'f'), &cat2('g', 'h'), "\n";
--- stdout
aoboxy cm1dm1 efgh

=== $[ moves the subscripts of $_[k]
# With $[ = 1, $_[1] is the first argument and $_[0] counts from the end: the last one.
--- script
sub first_two { $_[1] . $_[2]; }
sub zero { $_[0] . ''; }
$[ = 1;
for $i (1 .. 3) { print &first_two('u', 'v', 'w'), &zero('f', 'g', "h$i"), ' '; }
print "\n";
--- stdout
uvh1 uvh2 uvh3 

=== a warning inside the body names its line, the caller's the caller's
--- args
-w {script}
--- script
sub same {
    $_[0] == $_[1];
}
for $i (1 .. 2) {
    $r = &same("a$i", 'b') == "c$i";
}
print "$r\n";
--- stdout
0
--- stderr
Possible use of == on string value at script.wk line 2.
Possible use of == on string value at script.wk line 5.
Possible use of == on string value at script.wk line 2.
Possible use of == on string value at script.wk line 5.

=== general bodies around such calls keep their frame, context and error recovery
# outer's @_, wantarray and caller are its own after the calls inside it; a division by
# zero (which keeps a frame) is caught by eval with the body's line; recursion through a
# general body multiplies with a frameless one at every depth.
--- script
sub quotient { return $_[0] / $_[1]; }
sub mul { $_[0] * $_[1]; }
sub fact { return 1 if $_[0] <= 1; &mul($_[0], &fact($_[0] - 1)); }
sub outer {
    $p = &mul($_[0], 2) . &mul(3, $_[1]);
    $q = eval { &quotient($_[0], 0) };
    $w = wantarray ? 'list' : 'scalar';
    @c = caller(0);
    "$w $p @_ $c[3] $c[2] $@";
}
@_ = ('top');
for $i (1 .. 2) {
    @l = &outer(4, 5);
    $s = &outer(6, 7);
    print "$l[0]$s";
    print &fact(5), ' ', &fact(6), " @_\n";
}
--- stdout
list 815 4 5 main'outer 13 Illegal division by zero at script.wk line 1.
scalar 1221 6 7 main'outer 14 Illegal division by zero at script.wk line 1.
120 720 top
list 815 4 5 main'outer 13 Illegal division by zero at script.wk line 1.
scalar 1221 6 7 main'outer 14 Illegal division by zero at script.wk line 1.
120 720 top

=== a number value assigned or computed with goes straight into the expression
# The same rules where the call's value is a number in an assignment or an arithmetic
# expression: an array among the arguments moves the later ones; a missing argument, a
# string argument, $[ and a copy of *_ are read as @_ would have them; a redefined body
# runs; an undefined argument warns on the body's line, here in the eval that defined it.
# Aliasing drops the slots of the aliased name unreleased, so the leak report is off.
--- env
ASAN_OPTIONS=detect_leaks=0
--- args
-w {script}
--- script
sub add {
    $_[0] + $_[1];
}
sub second { $_[1] + 0; }
sub plus_g { $_[0] + $g; }
sub plus_other { $_[0] + $other[0]; }
@_ = (7);
@other = (100);
@p = (1, 2);
$r = &add(1, 1) + &second(1, 1) + &plus_g(1) + &plus_other(1);
for $i (1 .. 3) {
    $g = $i * 10;
    $a = &add($i, 1);
    $b = &add($i);
    $c = &second(@p, 10);
    $d = 5 + &second(7, $i) * 2;
    $e = &plus_g($i);
    $f = &plus_other($i);
    $h = &add('3x', $i);
    print "$a $b $c $d $e $f $h\n";
}
*other = *_;
$[ = 1;
for $i (1 .. 2) {
    $a = &add(10, 20, 30);
    $b = &plus_other(1);
    print "$a $b\n";
}
eval 'sub add { $_[1] - $_[2]; }';
for $i (1 .. 2) {
    $c = &add(5, 3);
    $r = &add($nope, 1);
    print "$c\n";
}
--- stdout
2 1 2 7 11 101 4
3 2 2 9 22 102 5
4 3 2 11 33 103 6
40 8
40 8
2
2
--- stderr
Possible typo: "nope" at script.wk line 32.
Use of uninitialized variable at script.wk line 5.
Subroutine add redefined at (eval) line 1.
Use of uninitialized variable at (eval) line 1.

=== values assigned at once, numbers or not
# The assignment of such a call stores a number into the variable and copies any other
# value: the variable may be an argument itself, a comparison gives 0 or 1,
# a text that is no number takes the general route each time, and an argument the body
# never reads is still evaluated.
--- script
sub cat2 { $_[0] . $_[1]; }
sub lt { $_[0] lt $_[1]; }
sub add { $_[0] + $_[1]; }
$x = 'a';
$n = 1;
for $i (1 .. 4) {
    $x = &cat2($x, $i);
    $y = &cat2('<', $x);
    $l = &lt('a12', $x);
    $n = &add($n, $n);
    $m = &add($x, 1);
    $s = &add($i, 0.5, $z = $i * 3);
    print "$x $y [$l] $n $m $s $z\n";
}
--- stdout
a1 <a1 [0] 2 1 1.5 3
a12 <a12 [0] 4 1 2.5 6
a123 <a123 [1] 8 1 3.5 9
a1234 <a1234 [1] 16 1 4.5 12

=== an argument that redefines or undefines the body
# The arguments are evaluated before the call: the body called is the one defined then,
# and a call of an undefined one is the error it always is.
--- script
sub f { $_[0] . $_[1]; }
sub g { eval 'sub f { $_[1] . $_[0]; }'; 'g'; }
sub h { undef &f; 'h'; }
print &f('a', 'b'), &f('a', 'b'), ' ', &f(&g(), 'x'), ' ', &f(&g(), 'y'), "\n";
$r = eval { &f(&h(), 'z'); };
print "[$r] $@";
--- stdout
abab xg yg
[] Undefined subroutine "main'f" called at script.wk line 5.
