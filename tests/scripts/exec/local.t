# local: the values a block, a subroutine or an eval gives its variables, scalars,
# elements, special variables and whole *names, put back when it ends in any way (its
# end, last or next, die caught by eval, a signal handler returning), once per activation.
# Catches a saved value that is never put back, put back twice or into the wrong slot,
# and the slots of a localized *name released while another name still uses them.

=== local is restored at the end of its block
--- script
$x = 'outer';
@a = (1, 2);
%h = ('k', 'v');
sub show { print "$x @a $h{'k'}\n"; }
sub test { local($x, @a, %h) = ('inner', 3, 4); &show; }
&test;
&show;
{ local($x) = 'block'; &show; }
&show;
--- stdout
inner 3 4 
outer 1 2 v
block 1 2 v
outer 1 2 v

=== local without values makes the variables undefined
--- script
$x = 'set';
sub f { local($x); print defined($x) ? "def" : "undef", " "; }
&f;
print "$x\n";
--- stdout
undef set

=== local is restored when a loop is left by last or next
--- script
$x = 'out';
foreach $i (1, 2) { local($x) = $i; last; }
print "$x ";
foreach $i (1, 2) { local($x) = $i; next; }
print "$x\n";
--- stdout
out out

=== local is restored after die caught by eval
--- script
$x = 'outer';
eval { local($x) = 'inner'; die "oops\n"; };
print "$x $@";
sub fail { local($x) = 'sub'; die "deep\n"; }
eval { &fail; };
print "$x $@";
--- stdout
outer oops
outer deep

=== a local in a recursive subroutine belongs to its activation
--- script
sub count { local($n) = @_; &count($n - 1) if $n > 0; print $n; }
&count(3);
print "\n";
--- stdout
0123

=== local gives a variable back at the end of the block
--- script
$g = "outer";
sub show { print $g, "\n"; }
sub f { local($g) = "inner"; &show; }
&f;
&show;
--- stdout
inner
outer

=== local of a hash element and of an array element
--- script
%h = ('k', 'old');
@a = (1, 2, 3);
sub f { local($h{'k'}, $a[1]) = ('new', 'L'); print "$h{'k'} @a|"; }
&f;
print "$h{'k'} @a\n";
--- stdout
new 1 L 3|old 1 2 3

=== a localized special variable takes effect and is put back through its magic
# $, is read by print through its magic: inside the block and after it.
--- script
{ local($,) = '-'; print 1, 2; }
print 1, 2;
print "\n";
--- stdout
1-212

=== local of a variable from its own value keeps the value
--- script
$x = 'keep';
sub k { local($x) = $x; $x .= '+'; print $x; }
&k;
print " $x\n";
--- stdout
keep+ keep

=== locals of a recursion abandoned by die are all restored
--- script
$n = 'top';
sub r { local($n) = @_; die "bottom $n\n" if $n == 0; &r($n - 1); }
eval { &r(3); };
print "$@$n\n";
eval { &r(2); };
print "$@$n\n";
--- stdout
bottom 0
top
bottom 0
top

=== a handler that runs in the middle of a statement puts its locals back
# The signal arrives while the list is half built; the statement then finishes normally.
--- script
sub h { local($x) = 'handler'; $seen = join('-', $x, $_[0], 'done'); }
$SIG{'INT'} = 'h';
$x = 'main';
$c = "kill -INT $$";
@l = (1, 2, "a" . `$c` . "b", 3);
print "@l|$x|$seen\n";
foreach $i (1, 2) { $r = `$c`; print "$i:$x "; }
print "\n";
--- stdout
1 2 ab 3|main|handler-INT-done
1:main 2:main 

=== local glob aliased to another name leaves that name's slots alone
# A name that becomes an alias drops the slots it had without releasing them (something
# may still refer to them), so the leak report is off: only unsound memory use fails.
--- env
ASAN_OPTIONS=detect_leaks=0
--- script
$y = 5; @y = (1, 2); %y = ('k', 'v');
{ local(*x); *x = *y; $x = 6; }
print "$y @y $y{'k'}\n";
{ local(*x); *x = 'y'; }
print "$y @y $y{'k'}\n";
--- stdout
6 1 2 v
6 1 2 v

=== a name aliased to a local glob keeps the slots after the block
# The slots *z and *v had are dropped unreleased, so the leak report is off.
--- env
ASAN_OPTIONS=detect_leaks=0
--- script
{ local(*x); $x = 3; @x = (4, 5); *z = *x; }
print "$z @z\n";
{ *w = ""; $w = 7; *v = *w; }
print "$v\n";
--- stdout
3 4 5
7

=== local glob in a called subroutine, many times
# Leak-checked under the sanitizers: the slots each activation's local(*x) made go back
# when the call ends.
--- script
$x = 'kept'; @x = (1, 2);
sub f { local(*x); $x = $_[0]; @x = (9) x $_[0]; return $x; }
for ($i = 1; $i <= 200; $i++) { $sum += &f($i); }
{ local(*x) = *x; }
print "$sum $x @x\n";
--- stdout
20100 kept 1 2

=== a foreach variable renewed by *x = "" inside the loop
# The loop puts its variable back through the slot it saved in the name's body, which
# the renewal reuses. The values it dropped are not released (leak report off).
--- env
ASAN_OPTIONS=detect_leaks=0
--- script
$x = 'kept'; @a = (1, 2, 3);
foreach $x (@a) { *x = ""; $x = 5; $n++; if ($n == 2) { redo; } }
print "$x $n @a\n";
foreach $x (@a) { local(*x); $x = 6; }
print "$x @a\n";
--- stdout
kept 4 1 2 3
kept 1 2 3

=== local inside a loop body is restored every pass
--- script
$x = 0;
foreach $i (1, 2, 3) { local($x); $x .= $i; print "[$x]"; }
print "[$x]\n";
--- stdout
[1][2][3][0]

=== local values set inside eval are restored, also when it dies
--- script
$x = "outer";
eval { local($x) = "block"; die "gone\n"; };
print "$x\n";
eval 'local($x) = "string"; print "in: $x\n"; die "gone\n"';
print "$x\n";
eval q{ local($x) = "kept"; 1 };
print "$x\n";
--- stdout
outer
in: string
outer
outer

=== each pass of a while or for loop starts with the outer value again
--- script
$x = 'out';
$i = 0;
while ($i < 3) { print "$x "; local($x) = $i; $i++; }
print "| $x |";
for ($j = 0; $j < 3; $j++) { print " $x"; local($x) = "f$j"; }
print " | $x\n";
--- stdout
out out out | out | out out out | out

=== a pass's local is seen by the continue block and put back before the next test
--- script
$x = 'out';
$i = 0;
while ($x eq 'out' && $i < 3) { local($x) = "in$i"; $i++; } continue { print "$x "; }
print "$i ";
@a = (1);
$n = 0;
while ($a[0] == 1) { $n++; last if $n == 3; local($a[0]) = 2; }
print "$n $a[0] ";
for ($k = 0; $k < 2; $k++) { local($x) = "k$k"; } print "$x\n";
--- stdout
in0 in1 in2 3 3 1 out

=== a local of the record separator lasts one pass of a reading loop
--- file lines
a
bb
ccc
--- script
open(F, 'lines') || die "no lines\n";
while (<F>) { print length($_), ' '; local($/); }
print "\n";
--- stdout
2 3 4 

=== next by a statement keeps the pass's local for the continue block, a jumped next does not
--- script
$x = 'out';
foreach $i (1, 2) { local($x) = "in$i"; next if 1; } continue { print "$x "; }
foreach $i (1, 2) { local($x) = "in$i"; if (1) { next; } } continue { print "$x "; }
print "$x\n";
--- stdout
in1 in2 out out out

=== nested loops, a called subroutine, last and the foreach variable
--- script
$x = 'out';
$v = 'keep';
sub show { print "$x,"; }
foreach $v (1, 2) {
    print "$x:";
    local($x) = "a$v";
    for ($j = 0; $j < 2; $j++) { &show; local($x) = "b$j"; &show; }
    &show;
}
print " $x $v ";
$i = 0;
while (1) { local($x) = 'last'; last if ++$i > 2; }
print "$x $i ";
@list = (1, 2, 3);
foreach $e (@list) { local($x) = $e; $e = $e * 10; }
print "@list $x\n";
--- stdout
out:a1,b0,a1,b1,a1,out:a2,b0,a2,b1,a2, out keep out 3 10 20 30 out

=== the loop of -n puts back each line's local
--- args
-ne 'print defined($x) ? "kept " : "fresh "; local($x) = $_; print $x;'
--- stdin
a
b
--- stdout
fresh a
fresh b

=== a subroutine whose last statement is a loop with locals gives the loop's value
--- script
$x = 'out';
sub f { $i = 0; while (1) { local($x) = 'in'; $i++; last if $i > 2; } }
sub g { $i = 0; while ($i < 2) { local($x) = 'in'; $i++; $x; } }
sub h { { local($x) = 5; $x * 2; } }
sub k { foreach $e (1, 2) { local($x) = $e; if ($e == 2) { last; } } }
sub l { $i = 0; while ($i < 3) { local($x) = "p$i"; $i++; } continue { $y = $x; } }
@r = &f; print scalar(&f), "|@r|";
@r = &g; print scalar(&g), "|@r|";
@r = &h; print scalar(&h), "|@r|";
@r = &k; print scalar(&k), "|@r|";
@r = &l; print scalar(&l), "|@r|$y|$x\n";
--- stdout
1||||10|10|||||p2|out
