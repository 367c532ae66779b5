# local of elements and of special variables, local of a variable from its own value,
# the call frame put back when a fatal error inside a call is caught by eval, and list
# assignments whose two sides share variables, whose left side holds an array, or whose
# target is %SIG, and the locals of a signal handler that interrupts a statement.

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

=== an array or hash on both sides of a list assignment
--- script
@a = (1, 2);
@a = (0, @a, 3);
print "@a\n";
%h = ('a', 1);
%h = (%h, 'b', 2);
print $h{'a'}, $h{'b'}, "\n";
($x, @a) = (@a, $x);
print "[$x] @a|\n";
--- stdout
0 1 2 3
12
[0] 1 2 3 |

=== a list assignment with an array on the left yields every assigned value
--- script
@r = (($p, @q) = (1, 2, 3));
$c = @r;
print "$c @r\n";
$n = (($z) = ());
print $n, defined($z) ? ' def' : ' undef', "\n";
--- stdout
3 1 2 3
0 undef

=== a list assignment to %SIG installs handlers, and emptying it restores the default
# The signal comes from a command run by back-quotes; the second one ends the program.
--- script
sub h { print "got $_[0]\n"; }
%SIG = ('INT', 'h');
$c = "kill -INT $$";
$x = `$c`;
print "after\n";
%SIG = ();
$x = `$c`;
print "not reached\n";
--- stdout
got INT
after
--- status
-2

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
