# Subroutine calls: arguments aliased through @_, the forms with and without an argument
# list, calls through names (with a package, or empty), return in scalar and list context
# and with no list, wantarray, recursion with its warning and its machine-stack limit, and
# the caller's frame given back when a fatal error ends a call.
# Catches a frame, @_ or context not put back after a call, and messages naming the wrong sub.

=== arguments and value of a call
--- script
sub add { $_[0] + $_[1]; }
print &add(2, 3), " ", do add(10, 20), "\n";
--- stdout
5 30

=== @_ aliases the caller's variables
# Assigning to an element of @_ changes the argument variable itself.
--- script
sub bump { $_[0]++; $_[1] = 'set'; }
$x = 5;
@a = ('u', 'v');
&bump($x, $a[1]);
print "$x @a\n";
--- stdout
6 u set

=== a call without an argument list shares the caller's @_
--- script
sub inner { print "inner(@_) "; }
sub outer { &inner; &inner(); &inner('z'); print "outer(@_)\n"; }
&outer('a', 'b');
--- stdout
inner(a b) inner() inner(z) outer(a b)

=== assigning to @_ replaces the arguments without touching the caller
--- script
sub f { @_ = ('x', 'y', 'z'); $n = @_; print "$n @_ "; }
$v = 'keep';
&f($v);
print "$v\n";
--- stdout
3 x y z keep

=== return in scalar and list context
# In scalar context the last value of the returned list is the value.
--- script
sub three { return ('a', 'b', 'c'); }
@l = &three;
$s = &three;
$n = @l;
print "$n $s @l\n";
sub one { return 'only'; print "never\n"; }
$t = &one;
@m = &one;
print "$t @m\n";
--- stdout
3 c a b c
only only

=== a bare comma list as the last statement gives all its values
# Without parentheses the list is a chain of commas; in list context every element counts,
# an array among them gives its elements, and in scalar context the last element is the
# value (an array there gives its length).
--- script
sub four { 1, 2, 3, 4 }
sub vars { $a, $b, $c }
sub mixed { 'x', @l, 'y' }
sub tail { 0, @l }
sub ctx { wantarray ? 'list' : 'scalar' }
sub both { &ctx, &ctx }
sub cond { 'p', 'q', 'r' if $_[0] }
($a, $b, $c) = ('A', 'B', 'C');
@l = (7, 8, 9);
print join('|', &four), ' ', join('|', &vars), ' ', join('|', &mixed), "\n";
@v = do { 5, 6, 7 };
@w = eval { 5, 6, 7 };
@e = eval q{$a, $b, $c};
print join('|', @v), ' ', join('|', @w), ' ', join('|', @e), "\n";
print join('|', &both), ' ', join('|', &cond(1)), "\n";
$s = &four; $t = &tail; $u = do { 1, 2, 3 }; $x = &both;
print "$s $t $u $x\n";
--- stdout
1|2|3|4 A|B|C x|7|8|9|y
5|6|7 5|6|7 A|B|C
list|list p|q|r
4 3 3 scalar

=== return from nested loops inside a subroutine
--- script
sub find {
    local($want) = @_;
    foreach $i (1, 2, 3, 4) {
        foreach $j (1, 2, 3, 4) {
            return $i * $j if $i * $j == $want;
        }
    }
    'none';
}
print &find(6), " ", &find(99), " ", &find(16), "\n";
--- stdout
6 none 16

=== return from inside a do block and an if block
--- script
sub early { if ($_[0]) { do { return 'inner'; }; } 'outer'; }
print &early(1), " ", &early(0), "\n";
--- stdout
inner outer

=== jumps out of a do block that is a statement leave by returning
# return, next, last and redo inside a do block standing alone as a statement, with its
# locals and loops, nested blocks, and the values each one gives; also a do block that
# is only part of an expression, which still unwinds.
--- script
$v = 'global';
sub inner { local($v) = 'local'; do { return ($v, $_[0]) if $_[0]; }; 'fell through' }
@r = &inner(3); $s = &inner(4); $t = &inner(0);
print "@r | $s | $t | $v\n";
sub nested { do { for ($i = 0; $i < 10; $i++) { do { do { return $i * 10 if $i == 3; }; }; } }; -1 }
print &nested(), "\n";
$n = 0;
OUTER: for ($i = 0; $i < 5; $i++) {
    for ($j = 0; $j < 5; $j++) {
        do { next OUTER if $j == 2; };
        do { last OUTER if $i == 3; };
        $n++;
    }
}
print "$n $i\n";
$k = 0; $redo = 0;
for ($m = 0; $m < 3; $m++) { $k++; do { $redo++, redo if $redo < 2; }; }
print "$k $redo\n";
sub part { $x = do { return 'from the expression' }; 'after' }
print &part(), "\n";
sub listy { do { return (1, 2, 3); }; }
@l = &listy(); $c = &listy();
print scalar(@l), " $c\n";
--- stdout
local 3 | 4 | fell through | global
30
6 3
5 2
from the expression
3 3

=== jumps inside an expression leave by returning
# return, next and last as operands of && || ?: and of assignments and lists, with locals
# put back and the right values; a next inside a subroutine still leaves the caller's loop.
--- script
$v = 'global';
sub sign { local($v) = 'local'; $r = ($_[0] > 0 && return "pos $v"); $s = $_[0] ? return 'neg' : 'zero'; "after $s" }
print &sign(2), " | ", &sign(-1), " | ", &sign(0), " | $v\n";
sub deep { $y = 1 + (2 * ($_[0] || return 'none')); $y }
print &deep(3), " ", &deep(0), "\n";
$n = 0; $m = 0;
for ($i = 0; $i < 10; $i++) {
    $n += ($i == 3 ? next : 1);
    @a = (1, 2, ($i == 2 && next));
    $m = $i < 5 || last;
}
print "$n $m $i\n";
sub skip { $_[0] || next; }
for $k (1 .. 4) { &skip($k % 2); print $k; }
print "\n";
sub in_list { @l = (1, do { return (7, 8) }, 3); 'not here' }
@r = &in_list(); print "@r\n";
--- stdout
pos local | neg | after zero | global
7 none
5 1 5
13
7 8

=== wantarray tells the caller's context
--- script
sub ctx { wantarray ? 'list' : 'scalar'; }
@x = &ctx;
$y = &ctx;
print "$x[0] $y\n";
--- stdout
list scalar

=== recursion keeps each activation's values
--- script
sub fact { local($n) = @_; $n <= 1 ? 1 : $n * &fact($n - 1); }
sub fib { local($n) = @_; $n < 2 ? $n : &fib($n - 1) + &fib($n - 2); }
print &fact(10), " ", &fib(15), "\n";
--- stdout
3628800 610

=== an argument that an expression computed or a constant is passed as a value of its own
# @_ names the caller's variables, but the result of an expression such as $_[0] - 1 is
# held by that expression: a recursive activation computing it again must not change what
# the outer activation's @_ holds, also when the result came through ?:. A constant stays
# the same constant however the subroutine changes $_[0].
--- script
sub fact { $_[0] <= 1 ? 1 : $_[0] * &fact($_[0] - 1); }
sub walk { $_[0] > 0 ? $_[0] . &walk($_[0] - 1) . $_[0] : '|'; }
sub pick { $_[1] > 0 ? &pick($_[0], $_[0] ? $_[1] - 1 : 0) + $_[1] : 0; }
sub bump { $_[0]++; $_[0]; }
print &fact(6), ' ', &walk(3), ' ', &pick(1, 4), "\n";
for $i (1 .. 3) { print &bump(10), &bump('a'), ' '; }
$v = 5; &bump($v); @a = (1); &bump($a[0]); &bump(@a); print "$v $a[0]\n";
--- stdout
720 321|123 10
11b 11b 11b 6 3

=== the hundredth activation warns once under -w
--- args
-w {script}
--- script
sub deep { local($n) = @_; &deep($n - 1) if $n > 0; }
&deep(150);
print "ok\n";
--- stdout
ok
--- stderr
Deep recursion on subroutine "deep" at script.wk line 1.

=== endless recursion stops with a message
--- script
sub down { &down; }
&down;
--- stderr
Recursion too deep: the machine stack is exhausted at script.wk line 1.
--- status
255

=== calling an undefined subroutine
--- script
print "before\n";
&nosuch(1);
--- stdout
before
--- stderr
Undefined subroutine "main'nosuch" called at script.wk line 2.
--- status
255

=== return outside a subroutine
--- script
return 1;
--- stderr
Can't return outside a subroutine at script.wk line 1.
--- status
255

=== a jump to a label no loop carries
--- script
foreach $i (1) { last NOWHERE; }
--- stderr
Bad label: NOWHERE at script.wk line 1.
--- status
255

=== defined and undef of a subroutine
--- script
sub f { 'f'; }
print defined(&f) ? "def" : "undef", " ";
print defined(&g) ? "def" : "undef", " ";
undef &f;
print defined(&f) ? "def" : "undef", "\n";
&f;
--- stdout
def undef undef
--- stderr
Undefined subroutine "main'f" called at script.wk line 6.
--- status
255

=== a subroutine may undefine itself while it runs
--- script
sub once { undef &once; 'ran'; }
print &once, " ", defined(&once) ? "def" : "undef", "\n";
--- stdout
ran undef

=== a call through a variable holding the name
--- script
sub hello { "hello @_"; }
$name = 'hello';
print &$name('you'), "\n";
--- stdout
hello you

=== a die inside a call caught by eval restores the caller's @_ and context
# The frame of the abandoned call is unwound: @_ and wantarray are the caller's again.
--- script
sub thrower { die "t:@_\n"; }
sub g { eval { &thrower('inner'); }; print "@_|$@"; wantarray ? 'list' : 'scalar'; }
@x = &g('outer');
$y = &g('again');
print "@x $y\n";
--- stdout
outer|t:inner
again|t:inner
list scalar

=== endless recursion with arguments stops with a message
--- script
sub f { &f($_[0] + 1, 'x'); }
&f(0);
--- stderr
Recursion too deep: the machine stack is exhausted at script.wk line 1.
--- status
255

=== endless recursion is a fatal error that eval catches
# Each activation localizes its arguments and calls itself from a nested block; after
# the catch the program goes on, and a second endless recursion ends it.
--- script
sub f { local($n, @rest) = @_; if ($n >= 0) { { &f($n + 1, @rest); } } }
eval { &f(0, 'a', 'b'); };
print "caught: $@";
sub g { 1 + &g; }
$x = &g;
print "not reached\n";
--- stdout
caught: Recursion too deep: the machine stack is exhausted at script.wk line 1.
--- stderr
Recursion too deep: the machine stack is exhausted at script.wk line 4.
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

=== the recursion warning comes each time the depth reaches one hundred
--- args
-w {script}
--- script
sub deep { local($n) = @_; &deep($n - 1) if $n > 0; }
&deep(120);
&deep(120);
print "ok\n";
--- stdout
ok
--- stderr
Deep recursion on subroutine "deep" at script.wk line 1.
Deep recursion on subroutine "deep" at script.wk line 1.

=== a call and defined through a name with a package
--- script
{ package other; sub f { "other f @_"; } }
$name = "other'f";
$empty = '';
print &$name(1), " ", defined(&$name) ? 1 : 0, defined(&$empty) ? 1 : 0, "\n";
--- stdout
other f 1 10

=== an undefined subroutine of another package is named with its package
--- script
&other'nosuch;
--- stderr
Undefined subroutine "other'nosuch" called at script.wk line 1.
--- status
255

=== a call through an empty name
--- script
$n = '';
&$n(1);
--- stderr
Undefined subroutine called at script.wk line 2.
--- status
255

=== return without a list returns $_
# A bare return, and return () which reads as (return), both give the value of $_.
--- script
sub bare { return; }
sub empty { return (); }
$_ = 'dflt';
@a = &bare;
@b = &empty;
$n = @b;
print "@a $n @b\n";
--- stdout
dflt 1 dflt

=== a body of one operation on two values
# Such a body's value is still copied for every call (also for calls among the arguments of
# a call whose value is assigned at once), an error in it names the body's line, and the
# caller's @_ comes back after it.
--- script
sub add { return $_[0] + $_[1]; }
sub sum { $_[0] + $_[1]; }
sub cat { return $_[0] . $_[1]; }
sub quotient { return $_[0] / $_[1]; }
@r = (&add(1, 2), &add(3, 4), &sum(5, 6), &sum(7, 8));
print "@r\n";
$x = 'a';
$y = &cat($x, 'b');
$x = 'c';
print $y, &cat($x, $y), "\n";
@_ = ('outer');
$v = eval { &quotient(1, 0); };
print "[$@] @_\n";
$z = &add(&add(1, 2), &sum(3, 4)) . &cat(&cat('p', 'q'), 'r');
print "$z\n";
for ($i = 0; $i < 3; $i++) {
    $w = &add(&add($i, 2), &add(3, 4));
    $u = &cat($t = &cat('a', $i), &cat('c', 'd'));
    print "$w $u $t\n";
}
--- stdout
3 7 11 15
abcab
[Illegal division by zero at script.wk line 4.
] outer
10pqr
9 a0cd a0
10 a1cd a1
11 a2cd a2

=== frames of finished calls serve later calls
# A call that leaves only its frame takes it off and keeps it for the next call: the
# caller's line, @_ and the locals must be right in every later call, after a local, a
# die caught by eval, and recursion, each of which leaves the frame among other entries.
--- script
sub where { @c = caller(1); "$c[3]:$c[2]"; }
sub inner { &where() . "/@_"; }
sub with_local { local($v) = "l$_[0]"; &inner($v) . " $v"; }
sub dies { &inner('d'); die "out $_[0]\n"; }
sub depth { return $_[0] <= 0 ? &inner('z') : &depth($_[0] - 1) . "<$_[0]"; }
$v = 'g';
for $i (1 .. 2) {
    print &inner($i), ' ', &with_local($i), " $v\n";
    eval { &dies($i); };
    print "$@", &inner('after'), ' ', &depth(2), "\n";
}
--- stdout
main'inner:8/1 main'inner:3/l1 l1 g
out 1
main'inner:10/after main'inner:5/z<1<2
main'inner:8/2 main'inner:3/l2 l2 g
out 2
main'inner:10/after main'inner:5/z<1<2
