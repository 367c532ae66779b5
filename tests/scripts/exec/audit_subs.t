# Subroutine calls at their edges: the recursion warning each time the depth reaches
# one hundred, calls through names with a package, the messages of a call that names
# nothing and of a debugger call with no DB'sub, and return with no list.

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

=== a call under the debugger needs DB'sub
--- args
-d {script}
--- env
WICKDB=sub DB'DB { }
--- script
sub f { print "f\n"; }
&f(1);
--- stderr
No DBsub routine at script.wk line 2.
--- status
255

=== a call under the debugger goes through DB'sub with the name in $DB'sub
--- args
-d {script}
--- env
WICKDB=sub DB'DB { } sub DB'sub { print "via $DB'sub(@_)\n"; 'r'; }
--- script
sub f { print "f\n"; }
$r = &f(1, 2);
print "$r\n";
--- stdout
via main'f(1 2)
r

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
